/*
 * Turns one competitor goods answer into data and then into a grid row. FetchCompetitorGoods
 * builds the request from the public API host and a digits-only id. It passes the decoded body and
 * HTTP status to ReadCompetitorGoods, which either records a failure or marks the item answered
 * and cuts its fields from the raw text. MakeCompetitorRow combines that item with the current
 * time: the goods_sn prefix gives the creation date, and from it the days online and the average
 * daily sales. The same digits-only test backs the id checks, the sales reader and the price
 * reader.
 */
#include "monitor/CompetitorGoods.h"

#include "util/Encoding.h"
#include "util/Money.h"
#include "util/Text.h"
#include "util/TimeText.h"
#include "web/Hosts.h"
#include "web/HttpClient.h"
#include "web/PlatformRefusal.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace shangque {

namespace {

bool AllDigits(std::string_view text)
{
    // Empty text fails, so a blank field is never read as zero; signs, spaces, commas and decimal
    // points also fail.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view Trimmed(std::string_view text)
{
    const auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return {};
    // Trims both ends at once, so " 12 \r" gives "12"; text made only of whitespace returns an
    // empty view through the early return.
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

int DaysInMonth(int year, int month)
{
    static const int kDays[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // Gregorian rule: 2000 is a leap year and 2100 is not. The month must be 1 to 12, which
    // GoodsSnDate checks before calling.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

} // namespace

std::optional<std::int64_t> CompetitorGoods::SalesNumber() const
{
    // Sales are read only when nothing but digits remains after trimming, so "1,234" or "1.2" give
    // nullopt rather than a partial number.
    const std::string_view text = Trimmed(sales);
    if (!AllDigits(text))
        return std::nullopt;
    return ParseWholeUnits(text);
}

std::string CompetitorGoods::PriceYuan() const
{
    // The field is in hundredths of a yuan, so "990" is formatted with kHundredths into the yuan
    // text.
    const std::string_view text = Trimmed(min_group_price);
    if (!AllDigits(text))
        return {};
    const auto cents = ParseWholeUnits(text);
    return cents ? FormatDecimalUnits(*cents, kHundredths) : std::string();
}

std::string CompetitorGoods::SampleProblem() const
{
    // An unanswered item always yields a non-empty problem; the generic failed cell stands in when
    // no reason was recorded.
    if (!answered)
        return failure.empty() ? std::string(kCompetitorFailedCell) : failure;
    // For an answered item only unreadable sales count as a problem; a missing price alone leaves
    // the problem empty.
    return SalesNumber() ? std::string() : std::string(kCompetitorNoSalesReason);
}

bool IsCompetitorGoodsId(std::string_view text)
{
    return AllDigits(text);
}

bool CompetitorRow::HasValidId() const
{
    return AllDigits(goods_id);
}

std::vector<std::string> CompetitorRow::Cells(int number) const
{
    const bool valid = HasValidId();
    // A failed row keeps its number, picture, id, mark and time, but the five data columns all
    // show the failed cell.
    if (!failure.empty()) {
        const std::string failed = kCompetitorFailedCell;
        return { std::to_string(number), picture_url, goods_id, failed, failed, failed, failed, failed,
            marked ? "√" : "", valid ? "查看记录" : "", query_time };
    }
    // The cell order must match Captions and the Column enum. The record link appears only for a
    // digits-only id.
    return { std::to_string(number), picture_url, goods_id, sales, daily_sales, created, days, price, marked ? "√" : "",
        valid ? "查看记录" : "", query_time };
}

const std::vector<std::string>& CompetitorRow::Captions()
{
    static const std::vector<std::string> captions = { "序号", "主图", "宝贝id", "总销量", "日均销量", "创建日期",
        "发布天数", "价格", "是否监控", "监控记录", "查询时间" };
    return captions;
}

CompetitorGoods ReadCompetitorGoods(std::string_view text, int httpStatus)
{
    CompetitorGoods goods;
    const auto refusal = ReadPlatformRefusal(text);
    // Parsing with exceptions off turns invalid JSON into a discarded value, which is not an
    // object, so goodsDocument becomes false instead of throwing.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    const bool goodsDocument = json.is_object() && (json.contains("goods_id") || json.contains("goods_sn"));
    // An error status, a refusal or a non-goods document each make a failure. Only a refusal that
    // demands verification sets refused.
    if (httpStatus >= 400 || refusal || !goodsDocument) {
        goods.failure = UnreadableAnswerMessage(httpStatus, text);
        goods.refused = refusal && refusal->verification;
        return goods;
    }
    goods.answered = true;
    // The title comes from the parsed JSON, while the other fields are cut from the raw text by
    // their markers.
    if (const auto name = json.find("goods_name"); name != json.end() && name->is_string())
        goods.title = name->get<std::string>();
    goods.goods_sn = TextBetween(text, R"("goods_sn":")", ",");
    std::string picture = TextBetween(text, R"("hd_thumb_url":")", "\"");
    // Removing backslashes turns escaped "\/" sequences in the address into plain slashes.
    picture.erase(std::remove(picture.begin(), picture.end(), '\\'), picture.end());
    goods.picture_url = std::move(picture);
    // Sales and price are unquoted numbers cut up to the next comma; trimming and the digit checks
    // happen later in SalesNumber and PriceYuan.
    goods.sales = TextBetween(text, R"("sales":)", ",");
    goods.min_group_price = TextBetween(text, R"("min_group_price":)", ",");
    return goods;
}

CompetitorGoods FetchCompetitorGoods(const std::string& goods_id, std::stop_token stop)
{
    const std::string host = Hosts::Get("public_api");
    CompetitorGoods goods;
    // Neither case sends a request; the message tells a missing host apart from a bad id.
    if (!AllDigits(goods_id) || host.empty()) {
        goods.failure = host.empty() ? "未设置平台地址" : "宝贝id只能是数字";
        return goods;
    }
    HttpRequest request;
    request.url = host + "/v3/goods/" + goods_id;
    request.stop = stop;
    const std::string body = HttpClient::FetchEx(request);
    // Only a transport failure or a missing status stops here. Any received status, 4xx and 5xx
    // included, goes on to ReadCompetitorGoods, which turns error statuses into failures.
    if (request.error.failed() || request.status == 0) {
        // the reason only: the page and the CLI put "宝贝id … 查询失败：" in front of it
        goods.failure = request.error.message.empty() ? std::string(kCompetitorFailedCell) : request.error.message;
        return goods;
    }
    return ReadCompetitorGoods(Utf8BytesToText(body), request.status);
}

std::optional<DateTime> GoodsSnDate(std::string_view goods_sn)
{
    // Only the first six characters count: "171211…" gives 2017-12-11.
    if (goods_sn.size() < 6 || !AllDigits(goods_sn.substr(0, 6)))
        return std::nullopt;
    auto two = [&](std::size_t at) { return (goods_sn[at] - '0') * 10 + (goods_sn[at + 1] - '0'); };
    DateTime date;
    date.year = 2000 + two(0);
    date.month = two(2);
    date.day = two(4);
    // Impossible dates are rejected: "170229" fails because 2017 is not a leap year.
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > DaysInMonth(date.year, date.month))
        return std::nullopt;
    return date;
}

long long DaysBetween(const DateTime& from, const DateTime& to)
{
    // Both dates are turned into day numbers and subtracted, so the fields for the time of day
    // play no part.
    return DaysFromCivil(to.year, static_cast<unsigned>(to.month), static_cast<unsigned>(to.day))
        - DaysFromCivil(from.year, static_cast<unsigned>(from.month), static_cast<unsigned>(from.day));
}

CompetitorRow MakeCompetitorRow(const std::string& goods_id, const CompetitorGoods& goods, const DateTime& now)
{
    CompetitorRow row;
    row.goods_id = goods_id;
    // A line that is not an id gets no query time and no failure, only its text.
    if (!row.HasValidId())
        return row; // a line that is no goods id: a row with empty fields, never requested
    row.query_time = FormatDateTime(now);
    if (!goods.answered) {
        row.failure = goods.SampleProblem();
        return row;
    }
    row.looked_up = true;
    row.picture_url = goods.picture_url;
    row.sales = goods.sales;
    row.price = goods.PriceYuan();
    if (const auto created = GoodsSnDate(goods.goods_sn)) {
        row.created = ZeroPad(created->year, 4) + "-" + ZeroPad(created->month, 2) + "-" + ZeroPad(created->day, 2);
        // The count is clamped at 0, so a creation date later than now shows 0 days.
        const long long days = std::max(0LL, DaysBetween(*created, now));
        row.days = std::to_string(days);
        // Divides by at least one day and truncates: 300 sales on day 0 gives 300, and 100 over 30
        // days gives 3.
        if (const auto sales = goods.SalesNumber())
            row.daily_sales = std::to_string(*sales / std::max(days, 1LL));
    }
    return row;
}

} // namespace shangque
