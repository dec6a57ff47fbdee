#include "backend/ShopDailyData.h"

#include "backend/MerchantRequest.h"
#include "extract/RegexMatcher.h"
#include "util/Encoding.h"
#include "util/Text.h"
#include "web/Hosts.h"
#include "web/HttpRequest.h"
#include "web/PlatformSession.h"

namespace shangque {

namespace {

constexpr const char* kRowPattern
    = R"re("statDate":"(.*?)","goodsId":(\d+),"goodsSn":"(\d+)","goodsStatus":(\d+),"goodsName":"(.*?)",)re"
      R"re("thumbUrl":"(.*?)","catId1":"(.*?)","goodsUv":(\d+),"goodsPv":(\d+),"payOrdCnt":(\d+),"goodsVcr":(.*?),)re"
      R"re("pctGoodsVcr":(.*?),"avgGoodsVcr":(.*?),"isPgvAbove":(\d+))re";

bool AllDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

const std::array<std::string, GoodsTrafficRow::kColumnCount>& GoodsTrafficRow::Captions()
{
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
    if ((whole.empty() && fractionDigits.empty()) || (!whole.empty() && !AllDigits(whole)) || (!fractionDigits.empty() && !AllDigits(fractionDigits)))
        return {};

    std::string digits = std::string(whole) + std::string(fractionDigits);
    long long pointAt = static_cast<long long>(whole.size()) + exponent + 2; // × 100
    if (pointAt <= 0) {
        digits.insert(0, static_cast<std::size_t>(-pointAt), '0');
        pointAt = 0;
    } else if (pointAt > static_cast<long long>(digits.size())) {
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
    if (negative && out != "0")
        out.insert(0, "-");
    return out;
}

std::string ShopDailyData::GoodsPageUrl(const std::string& goods_id)
{
    return Hosts::Get("mobile_web") + "/goods.html?goods_id=" + goods_id;
}

ShopDataRead ShopDailyData::ParseTrafficAnswer(std::string_view text)
{
    ShopDataRead read;
    RegexMatcher matcher;
    matcher.Execute(R"("success"\s*:\s*(true|false))", text, true, false, false);
    const bool success = matcher.MatchCount() > 0 && matcher.SubMatch(1, 1) == "true";
    matcher.Execute(R"("goodsDetailList"\s*:\s*\[)", text, true, false, false);
    const bool listed = matcher.MatchCount() > 0;
    if (!success || !listed) {
        matcher.Execute(R"re("errorMsg"\s*:\s*"(.*?)")re", text, true, false, false);
        read.message = matcher.MatchCount() > 0 && !matcher.SubMatch(1, 1).empty() ? UnescapeUnicode(matcher.SubMatch(1, 1))
                                                                                    : kFailedMessage;
        return read;
    }
    matcher.Execute(kRowPattern, text, false, false);
    for (int i = 1; i <= matcher.MatchCount(); ++i) {
        GoodsTrafficRow row;
        row.number = i;
        row.date = matcher.SubMatch(i, 1);
        row.goods_id = matcher.SubMatch(i, 2);
        row.title = UnescapeUnicode(matcher.SubMatch(i, 5));
        row.visitors = matcher.SubMatch(i, 8);
        row.page_views = matcher.SubMatch(i, 9);
        row.paid_orders = matcher.SubMatch(i, 10);
        row.rate = RateAsPercent(matcher.SubMatch(i, 11));
        row.peer_rate = RateAsPercent(matcher.SubMatch(i, 13));
        read.rows.push_back(std::move(row));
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
    if (!request.error.ok()) {
        ShopDataRead read;
        read.message = std::string(kFailedMessage)
            + (request.error.status > 0 ? "（HTTP " + std::to_string(request.error.status) + "）" : "");
        return read;
    }
    return ParseTrafficAnswer(text);
}

} // namespace shangque
