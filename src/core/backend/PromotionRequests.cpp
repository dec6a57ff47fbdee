/*
 * Builds and sends the promotion requests of the merchant backend. Post and Get both go through
 * Send, which resolves the merchant host, attaches the JSON header to bodies and fetches through
 * the session's cookies. Send reduces any transport error or empty body to a failure text. The
 * body builders write ordered JSON so members keep the order given. They return an empty string
 * when an id fails its digit or number check, and these checks run before NumberOf converts an id.
 */
#include "backend/PromotionRequests.h"

#include "util/Encoding.h"
#include "util/Money.h"
#include "util/Text.h"
#include "web/Hosts.h"
#include "web/HttpRequest.h"
#include "web/PlatformSession.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace shangque {

namespace {

using Json = nlohmann::ordered_json;

std::string Dump(const Json& value)
{
    // Compact output with no indent; invalid UTF-8 in a word is replaced instead of throwing.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// An id checked by IsNumberId as the JSON number it stands for.
Json NumberOf(const std::string& id)
{
    std::uint64_t value = 0;
    // Callers pass only ids that passed IsNumberId, so the whole text parses and fits in 64 bits.
    std::from_chars(id.data(), id.data() + id.size(), value);
    return Json(value);
}

PromotionAnswer Send(PlatformSession& session, const std::string& path, const std::string* body, std::stop_token stop,
    int timeoutSeconds)
{
    PromotionAnswer answer;
    const std::string base = Hosts::Get("merchant");
    // Without a configured merchant host nothing is sent and the answer stays not arrived.
    if (base.empty()) {
        answer.failure = PromotionRequests::kNoHostMessage;
        return answer;
    }
    HttpRequest request;
    request.url = base + path;
    // A null body means GET; only a POST carries the JSON header and body.
    if (body) {
        request.method = "POST";
        request.headers = kMerchantJsonHeader;
        request.body_text = *body;
    }
    request.timeout_seconds = timeoutSeconds;
    request.stop = stop;
    answer.body = session.FetchWithCookies(request);
    answer.status = request.status;
    // An empty body counts as no answer even when a status came back, and the body is cleared so a
    // failed request carries no body text.
    if (request.error.failed() || answer.body.empty()) {
        answer.body.clear();
        answer.failure = PromotionRequests::kNoAnswerMessage;
        if (!request.error.message.empty())
            answer.failure += "（" + request.error.message + "）";
        return answer;
    }
    answer.arrived = true;
    return answer;
}

} // namespace

bool UnusualRaise(std::int64_t old, std::int64_t typed)
{
    // Example: old 100 and typed 1001 give 1000 / 10 = 100, which is unusual; typed 1000 gives 99,
    // which is not.
    return old > 0 && typed >= 1 && (typed - 1) / 10 >= old; // typed > 10 × old, without overflow
}

PromotionAnswer PromotionRequests::Post(PlatformSession& session, const std::string& path, const std::string& body,
    std::stop_token stop, int timeoutSeconds)
{
    return Send(session, path, &body, stop, timeoutSeconds);
}

PromotionAnswer PromotionRequests::Get(PlatformSession& session, const std::string& path, std::stop_token stop)
{
    return Send(session, path, nullptr, stop, 0);
}

std::string PromotionRequests::ErrorText(std::string_view body)
{
    return DecodeJsonText(TextBetween(body, "\"error_msg\":\"", "\""));
}

std::string PromotionRequests::ErrorMsgText(std::string_view body)
{
    return DecodeJsonText(TextBetween(body, "\"errorMsg\":\"", "\""));
}

bool PromotionRequests::IsNumberId(std::string_view text)
{
    // Leading zeros are refused except for 0 itself, e.g. 01 fails; from_chars then refuses values
    // above 2^64 - 1 such as 18446744073709551616.
    if (!IsDigitId(text) || (text.size() > 1 && text.front() == '0'))
        return false;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

std::string PromotionRequests::DecodeJsonText(std::string_view captured)
{
    std::string quoted;
    quoted.reserve(captured.size() + 2);
    quoted += '"';
    quoted += captured;
    quoted += '"';
    const Json text = Json::parse(quoted, nullptr, false);
    if (text.is_string())
        return text.get<std::string>();
    return UnescapeUnicode(captured);
}

std::string PromotionRequests::YuanText(std::string_view thousandths)
{
    const auto units = ParseWholeUnits(thousandths);
    return units ? FormatDecimalUnits(*units, kThousandths) : std::string();
}

std::string PromotionRequests::PlanListBody(int pageSize)
{
    return Dump(Json { { "pageNumber", 1 }, { "pageSize", pageSize } });
}

std::string PromotionRequests::PlanLimitBody(const std::string& planId, std::int64_t limit)
{
    if (!IsDigitId(planId))
        return {};
    // planId stays a JSON string here while maxCost goes out as a number.
    return Dump(Json { { "planId", planId }, { "maxCost", limit } });
}

std::string PromotionRequests::PlanDetailBody(const std::string& planId)
{
    if (!IsDigitId(planId))
        return {};
    // The detail page size is fixed at 60.
    return Dump(Json { { "pageNumber", 1 }, { "pageSize", 60 }, { "planId", planId } });
}

std::string PromotionRequests::RecommendedWordsBody(const std::string& goodsId, const std::string& name)
{
    if (!IsNumberId(goodsId))
        return {};
    Json goods { { "goodsId", NumberOf(goodsId) }, { "goodsName", name } };
    return Dump(Json { { "goodsList", Json::array({ goods }) } });
}

std::string PromotionRequests::GoodsKeywordsBody(const std::string& planGoodsId, int pageSize)
{
    if (!IsNumberId(planGoodsId))
        return {};
    return Dump(Json { { "planGoodsId", NumberOf(planGoodsId) }, { "pageNumber", 1 }, { "pageSize", pageSize } });
}

std::string PromotionRequests::CheckKeywordBody(const std::string& goodsId, const std::string& word)
{
    if (!IsNumberId(goodsId))
        return {};
    return Dump(Json { { "goodsId", NumberOf(goodsId) }, { "word", word } });
}

std::string PromotionRequests::KeywordBidsBody(const KeywordBidsSubmit& submit)
{
    if (!IsDigitId(submit.plan_id) || !IsNumberId(submit.plan_goods_id) || !IsNumberId(submit.goods_bid))
        return {};
    Json keywords = Json::array();
    for (const KeywordBidEntry& entry : submit.keywords) {
        // A word without a keyword id is new and goes out as manual 1 with an empty keywordId.
        if (entry.keyword_id.empty()) {
            keywords.push_back(
                Json { { "manual", 1 }, { "word", entry.word }, { "keywordId", "" }, { "bid", entry.bid } });
        } else {
            // One bad stored id in any row voids the whole body.
            if (!IsNumberId(entry.keyword_id))
                return {};
            keywords.push_back(Json { { "manual", 0 }, { "word", entry.word },
                { "keywordId", NumberOf(entry.keyword_id) }, { "bid", entry.bid } });
        }
    }
    // plan_id goes out as a string, plan_goods_id and goods_bid as numbers.
    return Dump(Json { { "planId", submit.plan_id }, { "planGoodsId", NumberOf(submit.plan_goods_id) },
        { "bid", NumberOf(submit.goods_bid) }, { "keywords", std::move(keywords) } });
}

} // namespace shangque
