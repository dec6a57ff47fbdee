/*
 * Reads the shop's per-goods traffic rows from the merchant backend and shapes them for a table.
 * ReadYesterdayData posts a fixed body to the goods traffic days-detail path through the session's
 * cookies. ParseTrafficAnswer then checks status, success and result.goodsDetailList, and turns
 * each element into a GoodsTrafficRow through the member readers. RateAsPercent rewrites fraction
 * rates as percent text with string arithmetic, so no floating-point rounding enters. A read is
 * all or nothing: one unreadable element discards every row.
 */
#include "backend/ShopDailyData.h"

#include "backend/MerchantRequest.h"
#include "web/Hosts.h"
#include "web/HttpRequest.h"
#include "web/PlatformRefusal.h"
#include "web/PlatformSession.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace shangque {

namespace {

bool AllDigits(std::string_view text)
{
    // Empty text is not a digit string.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

using Json = nlohmann::json;

// A count or an id: a non-negative whole JSON number, or digits in a string.
std::optional<std::string> WholeMember(const Json& element, const char* name)
{
    const auto found = element.find(name);
    if (found == element.end())
        return std::nullopt;
    // Whole numbers come back as their JSON text; negatives and numbers with a fraction are
    // refused, e.g. 12 gives 12 and 1.5 gives nothing.
    if (found->is_number_unsigned() || (found->is_number_integer() && found->get<long long>() >= 0))
        return found->dump();
    if (found->is_string() && AllDigits(found->get<std::string>()))
        return found->get<std::string>();
    return std::nullopt;
}

std::optional<std::string> TextMember(const Json& element, const char* name)
{
    const auto found = element.find(name);
    if (found == element.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

// A rate as percent: a JSON number or a number in a string; null counts as no rate ("").
std::optional<std::string> RateMember(const Json& element, const char* name)
{
    const auto found = element.find(name);
    if (found == element.end())
        return std::nullopt;
    // null is accepted as an empty rate so the row still reads; a missing member fails it.
    if (found->is_null())
        return std::string();
    // A number is rendered by the JSON writer, e.g. 0.0523, then converted to 5.23; booleans and
    // objects become empty text, which the converter refuses.
    const std::string sent = found->is_number() ? found->dump() : found->is_string() ? found->get<std::string>() : "";
    std::string percent = ShopDailyData::RateAsPercent(sent);
    if (percent.empty())
        return std::nullopt;
    return percent;
}

std::optional<GoodsTrafficRow> ReadGoodsElement(const Json& element)
{
    if (!element.is_object())
        return std::nullopt;
    const auto date = TextMember(element, "statDate");
    const auto id = WholeMember(element, "goodsId");
    const auto title = TextMember(element, "goodsName");
    const auto visitors = WholeMember(element, "goodsUv");
    const auto views = WholeMember(element, "goodsPv");
    const auto orders = WholeMember(element, "payOrdCnt");
    const auto rate = RateMember(element, "goodsVcr");
    const auto peer = RateMember(element, "avgGoodsVcr");
    // Every member must read and the date must be non-empty; an empty title is allowed.
    if (!date || date->empty() || !id || !title || !visitors || !views || !orders || !rate || !peer)
        return std::nullopt;
    GoodsTrafficRow row;
    row.date = *date;
    row.goods_id = *id;
    row.title = *title;
    row.visitors = *visitors;
    row.page_views = *views;
    row.paid_orders = *orders;
    row.rate = *rate;
    row.peer_rate = *peer;
    return row;
}

} // namespace

const std::array<std::string, GoodsTrafficRow::kColumnCount>& GoodsTrafficRow::Captions()
{
    // Captions follow the same column order as Cells, with the peer rate before the shop's own
    // rate.
    static const std::array<std::string, kColumnCount> captions { "序号", "宝贝id", "宝贝标题", "同行平均支付转化率(%)",
        "支付转化率(%)", "访客", "浏览次数", "支付订单量", "日期" };
    return captions;
}

std::array<std::string, GoodsTrafficRow::kColumnCount> GoodsTrafficRow::Cells() const
{
    return { std::to_string(number), goods_id, title, peer_rate, rate, visitors, page_views, paid_orders, date };
}

ShopDailyData::ShopDailyData(PlatformSession& session)
    : m_session(session)
{
}

std::string ShopDailyData::RateAsPercent(std::string_view fraction)
{
    std::string_view text = fraction;
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // Limiting the exponent to four digits keeps stoll in range; 1e5 splits into mantissa 1 and
    // exponent 5.
    long long exponent = 0;
    if (const auto e = text.find_first_of("eE"); e != std::string_view::npos) {
        std::string_view power = text.substr(e + 1);
        text = text.substr(0, e);
        bool minus = false;
        if (!power.empty() && (power.front() == '-' || power.front() == '+')) {
            minus = power.front() == '-';
            power.remove_prefix(1);
        }
        if (!AllDigits(power) || power.size() > 4)
            return {};
        exponent = std::stoll(std::string(power)) * (minus ? -1 : 1);
    }
    const auto point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fractionDigits = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // One side of the point may be empty, so .5 and 5. pass, but a lone point or any other
    // character fails.
    if ((whole.empty() && fractionDigits.empty()) || (!whole.empty() && !AllDigits(whole)) || (!fractionDigits.empty() && !AllDigits(fractionDigits)))
        return {};

    std::string digits = std::string(whole) + std::string(fractionDigits);
    // Trace 0.0523: digits 00523, point after 1 + 0 + 2 = 3, integer 005 becomes 5, decimals 23,
    // result 5.23.
    long long pointAt = static_cast<long long>(whole.size()) + exponent + 2; // × 100
    if (pointAt <= 0) {
        // Trace 1e-5: point at 1 - 5 + 2 = -2, two zeros go in front, digits 001 with point at 0,
        // result 0.001.
        digits.insert(0, static_cast<std::size_t>(-pointAt), '0');
        pointAt = 0;
    } else if (pointAt > static_cast<long long>(digits.size())) {
        // Trace 3e1: point at 1 + 1 + 2 = 4, past the one digit, so three zeros are appended and
        // the result is 3000.
        digits.append(static_cast<std::size_t>(pointAt) - digits.size(), '0');
    }
    std::string integer = digits.substr(0, static_cast<std::size_t>(pointAt));
    std::string decimals = digits.substr(static_cast<std::size_t>(pointAt));
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    if (integer.empty())
        integer = "0";
    while (!decimals.empty() && decimals.back() == '0')
        decimals.pop_back();
    std::string out = decimals.empty() ? integer : integer + "." + decimals;
    // A negative zero such as -0.00 comes out as 0.
    if (negative && out != "0")
        out.insert(0, "-");
    return out;
}

std::string ShopDailyData::GoodsPageUrl(const std::string& goods_id)
{
    return Hosts::Get("mobile_web") + "/goods.html?goods_id=" + goods_id;
}

ShopDataRead ShopDailyData::ParseTrafficAnswer(std::string_view text, int httpStatus)
{
    ShopDataRead read;
    const Json answer = Json::parse(text, nullptr, false);
    const Json* list = nullptr;
    const auto success = answer.is_object() ? answer.find("success") : answer.end();
    // success must be JSON true and the status below 400; anything else, including the string
    // "true", counts as unreadable.
    if (httpStatus < 400 && success != answer.end() && *success == true) {
        const auto result = answer.find("result");
        if (result != answer.end() && result->is_object()) {
            const auto goods = result->find("goodsDetailList");
            if (goods != result->end() && goods->is_array())
                list = &*goods;
        }
    }
    if (!list) {
        read.message = kFailedMessage + UnreadableAnswerMessage(httpStatus, text);
        return read;
    }
    int unreadable = 0;
    for (const Json& element : *list) {
        std::optional<GoodsTrafficRow> row = ReadGoodsElement(element);
        if (!row) {
            ++unreadable;
            continue;
        }
        // Rows are numbered from 1 in the platform's order.
        row->number = static_cast<int>(read.rows.size()) + 1;
        read.rows.push_back(std::move(*row));
    }
    // One bad element throws away every row, e.g. 2个宝贝的数据无法读取（共10个）.
    if (unreadable > 0) {
        read.message = std::string(kFailedMessage) + std::to_string(unreadable) + "个宝贝的数据无法读取（共"
            + std::to_string(list->size()) + "个）";
        read.rows.clear();
        return read;
    }
    read.ok = true;
    return read;
}

ShopDataRead ShopDailyData::ReadYesterdayData(std::stop_token stop)
{
    HttpRequest request;
    request.url = Hosts::Get("merchant") + "/saturn/goods/traffic/days/detail";
    request.method = "POST";
    request.headers = kMerchantJsonHeader;
    request.body_text = kRequestBody;
    request.stop = stop;
    const std::string text = m_session.FetchWithCookies(request);
    // Only a transport error ends here; an empty or non-JSON body goes on to the parser, which
    // reports it as unreadable.
    if (request.error.failed()) {
        ShopDataRead read;
        read.message = std::string(kFailedMessage) + "没有收到平台的回答（" + request.error.message + "）";
        return read;
    }
    return ParseTrafficAnswer(text, request.status);
}

} // namespace shangque
