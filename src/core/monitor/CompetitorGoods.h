#pragma once
// One competitor goods item as the competitor monitor reads it: GET "/v3/goods/" + goods id on the public API
// host, its fields cut from the answer text by markers, and the grid row made from them (creation date from
// the goods_sn, days online, average daily sales, price in yuan).
//
//   CompetitorGoods goods = FetchCompetitorGoods("880001", stop);      // on a worker
//   CompetitorRow row = MakeCompetitorRow("880001", goods, LocalNow());
//   row.created   // "2017-12-11"; "" when the goods_sn carries no date
#include "util/TimeText.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace shangque {

struct CompetitorGoods {
    bool answered = false; // an answer arrived and was understood (a goods document, no refusal)
    std::string failure; // why not answered, for the merchant: "平台拒绝：请输入验证码", "服务器返回错误 502", ...
    bool refused = false; // the platform demanded verification or said "too frequent": watchers slow down
    std::string title; // "goods_name", for alerts
    std::string goods_sn; // "goods_sn"
    std::string picture_url; // "hd_thumb_url", backslashes removed
    std::string sales; // "sales", as the platform wrote it
    std::string min_group_price; // "min_group_price", hundredths of a yuan

    // The total sales as a number: the trimmed text is digits only; nullopt otherwise.
    std::optional<std::int64_t> SalesNumber() const;
    // The lowest group price in yuan, shortest decimal form ("9.9" for 990); "" when it is not digits.
    std::string PriceYuan() const;
    // Sales and price both read: what a sample needs.
    bool Sampleable() const { return SalesNumber().has_value() && !PriceYuan().empty(); }
    // Why a sample cannot be taken: the failure, "无销量" for a goods document without readable sales; ""
    // when the sales can be read (a price that cannot be read leaves the sample's price empty).
    std::string SampleProblem() const;
};

// One row of the competitor grid. Texts are what the grid shows.
struct CompetitorRow {
    std::string goods_id;
    std::string picture_url;
    std::string sales; // "总销量"
    std::string daily_sales; // "日均销量"
    std::string created; // "创建日期", YYYY-MM-DD
    std::string days; // "发布天数"
    std::string price; // "价格", yuan
    bool marked = false; // "是否监控" shows "√"
    std::string query_time; // "查询时间"
    bool looked_up = false; // the goods answer arrived and was read (columns 3 to 7 filled as far as known)
    std::string failure; // the look-up failed: columns 3 to 7 show "查询失败", this says why

    // A goods id the platform could have handed out (digits only): only these are requested or stored.
    bool HasValidId() const;

    // The grid's eleven cells for row number `number` (from 1); "主图" holds the picture address.
    std::vector<std::string> Cells(int number) const;
    static const std::vector<std::string>& Captions();
    enum Column { kNumber, kPicture, kGoodsId, kSales, kDailySales, kCreated, kDays, kPrice, kMarked, kRecords, kTime };
};

// A goods id the platform could have handed out: digits only.
bool IsCompetitorGoodsId(std::string_view text);

inline constexpr const char* kCompetitorFailedCell = "查询失败";
inline constexpr const char* kCompetitorNoSalesReason = "无销量";

// Reads a goods answer text. It is understood when it is a JSON object that carries "goods_id" or
// "goods_sn" and is no refusal of the platform; then its fields are cut by their markers. Anything else
// (a captcha or "访问太频繁" page, an expired login, garbage, an error status of 400 or more) is a failure
// with the platform's words, never a goods item without sales.
CompetitorGoods ReadCompetitorGoods(std::string_view text, int httpStatus = 200);

// Requests the goods item. A goods id that is not all digits is not requested (not answered).
CompetitorGoods FetchCompetitorGoods(const std::string& goods_id, std::stop_token stop = {});

// The creation date of a goods_sn: its first six characters read as YYMMDD, written "20YY-MM-DD". nullopt
// unless they are six digits that make a real calendar date.
std::optional<DateTime> GoodsSnDate(std::string_view goods_sn);

// Whole days from `from` to `to` (dates only; times of day are ignored).
long long DaysBetween(const DateTime& from, const DateTime& to);

// The grid row of a goods item looked up at `now` (local time). A goods item that was not answered shows
// "查询失败" in columns 3 to 7 and carries the failure; a goods_sn without a date leaves the date columns (daily sales, creation date, days)
// empty. A goods item created today divides its sales by one day.
CompetitorRow MakeCompetitorRow(const std::string& goods_id, const CompetitorGoods& goods, const DateTime& now);

} // namespace shangque
