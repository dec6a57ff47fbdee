#pragma once
// What the sales record window shows of one monitored goods item: its samples from the sample database,
// the growth chart's options (growth since the first sample and the price), the detail list (one row per
// sample with the growth since the previous one) and the daily statistics (per date: lowest and highest
// price, first and last sales, units sold). Sales and prices are cut to whole numbers here.
//
//   SalesRecordLoad load = LoadSalesRecords(DataFolder::WorkingDataPath("data.db"), "880001");
//   if (!load.ok) ...show load.messages...
//   std::string option_text = BuildSalesChartOptions(ChartOptions::Document(), "880001", load.samples);
//   auto detail = SalesDetailRows("880001", load.samples);
//   auto daily = SalesDailyRows("880001", load.samples);
#include "extract/JsonDoc.h"

#include <filesystem>
#include <string>
#include <vector>

namespace shangque {

struct SalesRecordSample {
    std::string time; // YYYY-MM-DD hh:mm:ss
    long long sales = 0;
    std::string price; // yuan, shortest decimal form ("19.9"); "" when the sample has no readable price
};

// A stored price text in its shortest decimal form ("19.90" gives "19.9"); "" when it is no price.
std::string SalesPriceText(const std::string& stored);

struct SalesRecordLoad {
    bool ok = false; // the database was read and the goods item has samples
    std::vector<SalesRecordSample> samples;
    std::vector<std::string> messages; // for message boxes, in order
    std::string detail; // the database's own words on a failure
};

inline constexpr const char* kSalesRecordOpenFailedMessage = "打开数据库失败，请关闭再开。";
inline constexpr const char* kSalesRecordEmptyMessage = "无记录或请重试";

// Reads the goods item's samples without ever creating the database. A missing or unreadable database gives
// both messages; no samples gives "无记录或请重试".
SalesRecordLoad LoadSalesRecords(const std::filesystem::path& database, const std::string& goods_id);

// Starts the document afresh and fills it: the x axis holds the sample times, series 0 "新增销量" the growth
// since the first sample, series 1 "价格" the prices ("-", a gap, where a sample has none), five unnamed empty
// series after them; the legend lists
// the named series only. Returns the option text.
std::string BuildSalesChartOptions(
    JsonDoc& options, const std::string& goods_id, const std::vector<SalesRecordSample>& samples);

// Detail list rows: 序号, 时间, 宝贝id, 价格, 销量, 新增销量 (growth since the previous sample, "0" first).
std::vector<std::vector<std::string>> SalesDetailRows(
    const std::string& goods_id, const std::vector<SalesRecordSample>& samples);

// Daily rows, one per run of samples with the same date: 序号, 日期, 宝贝id, 最低价格, 最高价格, 起始销量,
// 期末销量, 售出件数 (smallest and largest sales of the date and their difference).
std::vector<std::vector<std::string>> SalesDailyRows(
    const std::string& goods_id, const std::vector<SalesRecordSample>& samples);

// Captions of the two lists.
const std::vector<std::string>& SalesDetailCaptions();
const std::vector<std::string>& SalesDailyCaptions();

} // namespace shangque
