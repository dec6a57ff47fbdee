#include "backend/PromotedGoods.h"

#include "extract/RegexMatcher.h"
#include "util/Money.h"
#include "util/Text.h"

#include <nlohmann/json.hpp>

namespace shangque {

namespace {

constexpr const char* kPlanGoodsPattern
    = R"re("planGoodsId":(\d+),"goodsId":(\d+),"goodsName":"(.*?)","bid":(\d+),"keywordsNum":(\d+),"minGroupPrice":\d+,"maxGroupPrice":\d+,"hdThumbUrl":"(.*?)","imprNum":(\d+),"clickNum":(\d+),"totalSpend":(\d+),"payGmv":(\d+),"onSale":(\d+),"quantity":(\d+))re";
constexpr const char* kKeywordPattern = R"re(\{"id":(\d+),"word":"(.*?)","score":.*?,"heat":(\d+),"bid":(\d+)\})re";
constexpr const char* kRecommendedPattern = R"re(\{"word":"(.*?)","heat":(\d+),"score":(\d+)\})re";

// a / b to 2 decimals, half up, as shortest text; b > 0, a >= 0.
std::string RatioText(std::int64_t a, std::int64_t b, std::int64_t scale)
{
    // hundredths of (a * scale / b), rounded half up
    const __int128 numerator = static_cast<__int128>(a) * scale * 100 * 2 + b;
    const __int128 hundredths = numerator / (static_cast<__int128>(b) * 2);
    return FormatDecimalUnits(static_cast<std::int64_t>(hundredths), kHundredths);
}

// Counts the objects anywhere in the answer that carry both "id" and "word": every keyword entry.
std::size_t CountKeywordEntries(const nlohmann::json& value)
{
    std::size_t count = 0;
    if (value.is_object()) {
        if (value.contains("id") && value.contains("word"))
            ++count;
        for (const auto& member : value)
            count += CountKeywordEntries(member);
    } else if (value.is_array()) {
        for (const auto& item : value)
            count += CountKeywordEntries(item);
    }
    return count;
}

std::string Reason(std::string_view body)
{
    std::string reason = PromotionRequests::ErrorMsgText(body);
    return reason.empty() ? PromotionRequests::ErrorText(body) : reason;
}

} // namespace

std::vector<std::string> PlanGoodsRow::Cells(int number) const
{
    return { std::to_string(number), picture, goods_id, keywords_num, std::to_string(impressions),
        std::to_string(clicks), FormatDecimalUnits(spend, kThousandths), FormatDecimalUnits(turnover, kThousandths),
        PromotedGoods::RoiText(turnover, spend), PromotedGoods::ClickRateText(clicks, impressions),
        PromotedGoods::ClickCostText(spend, clicks), title };
}

std::string PromotedGoods::RoiText(std::int64_t turnover, std::int64_t spend)
{
    if (spend <= 0)
        return turnover == 0 ? "0" : "-";
    return RatioText(turnover, spend, 1);
}

std::string PromotedGoods::ClickRateText(std::int64_t clicks, std::int64_t impressions)
{
    if (impressions <= 0)
        return clicks == 0 ? "0%" : "-";
    return RatioText(clicks, impressions, 100) + "%";
}

std::string PromotedGoods::ClickCostText(std::int64_t spend, std::int64_t clicks)
{
    if (clicks <= 0)
        return spend == 0 ? "0" : "-";
    // spend is in thousandths: yuan per click = spend / (clicks * 1000)
    const __int128 numerator = static_cast<__int128>(spend) * 2 + static_cast<__int128>(clicks) * 10;
    const __int128 hundredths = numerator / (static_cast<__int128>(clicks) * 20);
    return FormatDecimalUnits(static_cast<std::int64_t>(hundredths), kHundredths);
}

PromotedGoods::PromotedGoods(PlatformSession& session)
    : m_session(session)
{
}

std::vector<PlanGoodsRow> PromotedGoods::ParsePlanGoods(std::string_view body, bool* patternOk)
{
    std::vector<PlanGoodsRow> rows;
    RegexMatcher matcher;
    const bool ok = matcher.Execute(kPlanGoodsPattern, body);
    if (patternOk)
        *patternOk = ok;
    for (int i = 1; ok && i <= matcher.MatchCount(); ++i) {
        PlanGoodsRow row;
        row.plan_goods_id = matcher.SubMatch(i, 1);
        row.goods_id = matcher.SubMatch(i, 2);
        row.title = PromotionRequests::DecodeJsonText(matcher.SubMatchView(i, 3));
        row.goods_bid = matcher.SubMatch(i, 4);
        row.keywords_num = matcher.SubMatch(i, 5);
        row.picture = PromotionRequests::DecodeJsonText(matcher.SubMatchView(i, 6));
        const auto impressions = ParseWholeUnits(matcher.SubMatchView(i, 7));
        const auto clicks = ParseWholeUnits(matcher.SubMatchView(i, 8));
        const auto spend = ParseWholeUnits(matcher.SubMatchView(i, 9));
        const auto turnover = ParseWholeUnits(matcher.SubMatchView(i, 10));
        if (!impressions || !clicks || !spend || !turnover || !PromotionRequests::IsNumberId(row.plan_goods_id)
            || !PromotionRequests::IsNumberId(row.goods_bid))
            continue; // figures past what a number holds, or ids no body could carry: not a usable row
        row.impressions = *impressions;
        row.clicks = *clicks;
        row.spend = *spend;
        row.turnover = *turnover;
        rows.push_back(std::move(row));
    }
    return rows;
}

PlanGoodsResult PromotedGoods::LoadPlanGoods(const std::string& planId, std::stop_token stop)
{
    PlanGoodsResult result;
    if (!IsDigitId(planId)) {
        result.message = "请先选中一个推广计划";
        return result;
    }
    const PromotionAnswer answer = PromotionRequests::Post(m_session, PromotionRequests::kPlanGoodsPath,
        PromotionRequests::PlanDetailBody(planId), stop, kGoodsTimeoutSeconds);
    if (!answer.arrived) {
        result.message = std::string(kGoodsFailedMessage) + "：" + answer.failure;
        return result;
    }
    if (!MerchantSucceeded(answer.body)) {
        result.message = std::string(kGoodsFailedMessage) + "：" + Reason(answer.body);
        return result;
    }
    result.rows = ParsePlanGoods(answer.body);
    if (result.rows.empty()) {
        result.message = kNoGoodsMessage;
        return result;
    }
    result.ok = true;
    return result;
}

std::vector<PromotedKeyword> PromotedGoods::ParseGoodsKeywords(std::string_view body, bool& complete)
{
    std::vector<PromotedKeyword> rows;
    RegexMatcher matcher;
    complete = false;
    if (!matcher.Execute(kKeywordPattern, body) || matcher.LimitHit())
        return rows;
    for (int i = 1; i <= matcher.MatchCount(); ++i) {
        PromotedKeyword row;
        row.keyword_id = matcher.SubMatch(i, 1);
        row.word = PromotionRequests::DecodeJsonText(matcher.SubMatchView(i, 2));
        row.heat = matcher.SubMatch(i, 3);
        row.bid = PromotionRequests::YuanText(matcher.SubMatchView(i, 4));
        if (row.bid.empty() || !PromotionRequests::IsNumberId(row.keyword_id))
            return rows; // an entry no submit could send back unchanged
        rows.push_back(std::move(row));
    }
    // Every keyword entry of the answer must have become a row: one that the pattern skipped would be
    // missing from the next submit, which replaces the whole set.
    const nlohmann::json answer = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    complete = !answer.is_discarded() && CountKeywordEntries(answer) == rows.size();
    return rows;
}

void PromotedGoods::ParseRecommendedWords(std::string_view body, std::vector<std::pair<std::string, int>>& table)
{
    RegexMatcher matcher;
    if (!matcher.Execute(kRecommendedPattern, body))
        return;
    for (int i = 1; i <= matcher.MatchCount(); ++i) {
        const auto score = ParseWholeUnits(matcher.SubMatchView(i, 3));
        if (!score || *score > 1000000)
            continue;
        table.emplace_back(PromotionRequests::DecodeJsonText(matcher.SubMatchView(i, 1)), static_cast<int>(*score));
    }
}

GoodsKeywordsResult PromotedGoods::LoadGoodsKeywords(
    const KeywordSetOrigin& origin, const std::string& title, std::stop_token stop)
{
    GoodsKeywordsResult result;
    result.state.origin = origin;
    result.state.load = KeywordListState::Load::Failed;
    if (!PromotionRequests::IsNumberId(origin.plan_goods_id) || !PromotionRequests::IsNumberId(origin.goods_id)) {
        result.message = kKeywordsFailedMessage;
        return result;
    }
    std::vector<std::pair<std::string, int>> recommended;
    bool recommendedFailed = false;
    auto loadRecommended = [&](const std::string& name) {
        const PromotionAnswer words = PromotionRequests::Post(m_session, PromotionRequests::kRecommendedWordsPath,
            PromotionRequests::RecommendedWordsBody(origin.goods_id, name), stop);
        if (!words.arrived)
            recommendedFailed = true;
        else
            ParseRecommendedWords(words.body, recommended);
    };
    auto findScore = [&](const std::string& word) -> const int* {
        for (const auto& [known, score] : recommended)
            if (known == word)
                return &score;
        return nullptr;
    };

    loadRecommended(title);
    const PromotionAnswer answer = PromotionRequests::Post(m_session, PromotionRequests::kGoodsKeywordsPath,
        PromotionRequests::GoodsKeywordsBody(origin.plan_goods_id, kKeywordsPage), stop);
    if (!answer.arrived) {
        result.message = std::string(kKeywordsFailedMessage) + "（" + answer.failure + "）";
        return result;
    }
    if (!MerchantSucceeded(answer.body)) {
        const std::string reason = Reason(answer.body);
        result.message = std::string(kKeywordsFailedMessage) + (reason.empty() ? "" : "（" + reason + "）");
        return result;
    }
    bool complete = false;
    std::vector<PromotedKeyword> rows = ParseGoodsKeywords(answer.body, complete);
    if (!complete) {
        result.message = kKeywordsFailedMessage;
        return result;
    }
    for (PromotedKeyword& row : rows) {
        if (stop.stop_requested()) {
            result.message = kKeywordsFailedMessage;
            return result;
        }
        const int* score = findScore(row.word);
        if (!score) {
            loadRecommended(row.word);
            score = findScore(row.word);
        }
        row.quality = score ? std::to_string(static_cast<long long>(*score) * kQualityFactor)
                            : (recommendedFailed ? kQualityFailed : kUnknownQuality);
    }
    result.state.load = KeywordListState::Load::Complete;
    result.state.at_page_limit = rows.size() >= static_cast<std::size_t>(kKeywordsPage);
    result.rows = std::move(rows);
    return result;
}

KeywordCheck PromotedGoods::ParseKeywordCheck(std::string_view body)
{
    KeywordCheck check;
    if (body.find("\"success\":false,") != std::string_view::npos || !MerchantSucceeded(body))
        return check;
    if (body.find("\"pass\":1,") != std::string_view::npos) {
        check.status = KeywordCheck::Status::Pass;
        check.heat = TextBetween(body, "\"heat\":", "}");
        if (!ParseWholeUnits(check.heat))
            check.heat.clear();
    } else if (body.find("\"pass\":0,") != std::string_view::npos) {
        check.status = KeywordCheck::Status::Refused;
    }
    return check;
}

KeywordCheck PromotedGoods::CheckKeyword(const std::string& goodsId, const std::string& word, std::stop_token stop)
{
    if (!PromotionRequests::IsNumberId(goodsId))
        return {};
    const PromotionAnswer answer = PromotionRequests::Post(
        m_session, PromotionRequests::kCheckKeywordPath, PromotionRequests::CheckKeywordBody(goodsId, word), stop);
    if (!answer.arrived)
        return {};
    return ParseKeywordCheck(answer.body);
}

BidsResult PromotedGoods::SubmitKeywordBids(const PreparedBids& bids, std::stop_token stop)
{
    BidsResult result;
    if (!bids.ok || bids.body.empty()) {
        result.message = bids.message;
        return result;
    }
    const PromotionAnswer answer
        = PromotionRequests::Post(m_session, PromotionRequests::kKeywordBidsPath, bids.body, stop);
    if (!answer.arrived) {
        result.message = "失败！" + answer.failure + "\r\n请重新点下 读取计划";
        return result;
    }
    if (!MerchantSucceeded(answer.body)) {
        result.message = "失败！" + PromotionRequests::ErrorMsgText(answer.body) + "\r\n请重新点下 读取计划";
        return result;
    }
    result.ok = true;
    result.message = kSubmitDoneMessage;
    return result;
}

PreparedBids PrepareKeywordBids(const KeywordListState& state, const std::vector<KeywordRowText>& rows)
{
    PreparedBids prepared;
    if (state.load != KeywordListState::Load::Complete) {
        prepared.message = PromotedGoods::kKeywordsFailedMessage;
        return prepared;
    }
    if (rows.empty()) {
        prepared.message = PromotedGoods::kEmptyListMessage;
        return prepared;
    }
    KeywordBidsSubmit submit { state.origin.plan_id, state.origin.plan_goods_id, state.origin.goods_bid, {} };
    for (const KeywordRowText& row : rows) {
        if (row.word.empty()) {
            prepared.message = PromotedGoods::kEmptyWordMessage;
            return prepared;
        }
        if (!row.keyword_id.empty() && !PromotionRequests::IsNumberId(row.keyword_id)) {
            prepared.message = PromotedGoods::kBadKeywordIdPrefix + row.word;
            return prepared;
        }
        const auto bid = ParseDecimalUnits(row.bid, kThousandths);
        if (!bid) {
            prepared.message = PromotedGoods::kBadBidPrefix + row.word;
            return prepared;
        }
        submit.keywords.push_back({ row.keyword_id, row.word, *bid });
    }
    prepared.body = PromotionRequests::KeywordBidsBody(submit);
    if (prepared.body.empty()) {
        prepared.message = PromotedGoods::kKeywordsFailedMessage;
        return prepared;
    }
    prepared.ok = true;
    prepared.confirm_page = state.at_page_limit;
    prepared.submit = std::move(submit);
    return prepared;
}

} // namespace shangque
