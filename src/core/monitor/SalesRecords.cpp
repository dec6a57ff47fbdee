/*
 * Turns the stored samples of one goods item into what the sales record window shows.
 * LoadSalesRecords opens the database without creating it and converts each text sample to a
 * number and a normalised price. The three builders then work from that same vector: chart growth
 * is measured from the first sample, detail growth from the previous one, and the daily rows group
 * consecutive samples by the date part of their time. All subtraction of sales goes through
 * Difference, so huge numbers are held at the ends of the range.
 */
#include "monitor/SalesRecords.h"

#include "chart/TrendOptions.h"
#include "extract/JsonArrayText.h"
#include "monitor/SalesSampleStore.h"
#include "util/Money.h"

#include <algorithm>
#include <limits>

namespace shangque {

namespace {

// a - b, held at the ends of the range instead of overflowing (sales texts can hold any number).
long long Difference(long long a, long long b)
{
    long long result = 0;
    // __builtin_sub_overflow reports overflow; a negative b means the true result went above the
    // maximum, otherwise below the minimum. Example: max - (-1) gives max.
    if (__builtin_sub_overflow(a, b, &result))
        return b < 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
    return result;
}

// Prices are compared in millionths of a yuan: every price the monitor stores fits exactly.
constexpr int kPriceDecimals = 6;

std::optional<std::int64_t> PriceUnits(const std::string& price)
{
    // Scaled to millionths so prices compare as integers instead of floating point.
    return ParseDecimalUnits(price, kPriceDecimals);
}

} // namespace

std::string SalesPriceText(const std::string& stored)
{
    const auto units = PriceUnits(stored);
    // Parsing and reformatting gives one form per value; a text that does not parse becomes "",
    // which the chart and daily rows treat as no price.
    return units ? FormatDecimalUnits(*units, kPriceDecimals) : std::string();
}

SalesRecordLoad LoadSalesRecords(const std::filesystem::path& database, const std::string& goods_id)
{
    SalesRecordLoad load;
    SalesSampleStore store(database);
    std::optional<std::vector<SalesSample>> samples;
    // A missing file fails here, with the store's own reason in detail, and is never created.
    if (store.OpenExisting(&load.detail)) {
        samples = store.Samples(goods_id);
        // A failed query on an open database gets its own detail but the same messages as a
        // database that would not open.
        if (!samples)
            load.detail = "jiankongjilu cannot be read";
    }
    if (!samples) {
        load.messages = { kSalesRecordOpenFailedMessage, kSalesRecordEmptyMessage };
        return load;
    }
    load.samples.reserve(samples->size());
    for (const SalesSample& sample : *samples)
        load.samples.push_back({ sample.time, TrendNumber(sample.sales), SalesPriceText(sample.price) });
    // A readable database with no rows for this id is not ok and shows only the empty message.
    if (load.samples.empty()) {
        load.messages = { kSalesRecordEmptyMessage };
        return load;
    }
    load.ok = true;
    return load;
}

std::string BuildSalesChartOptions(
    JsonDoc& options, const std::string& goods_id, const std::vector<SalesRecordSample>& samples)
{
    std::vector<std::string> times;
    std::vector<long long> growth;
    std::vector<std::string> prices; // JSON numbers as text; "-" leaves a gap in the line
    times.reserve(samples.size());
    growth.reserve(samples.size());
    prices.reserve(samples.size());
    for (const SalesRecordSample& sample : samples) {
        times.push_back(sample.time);
        // Every point is relative to the first sample: sales 100, 130 and 125 plot as 0, 30 and
        // 25.
        growth.push_back(Difference(sample.sales, samples.front().sales));
        // A missing price becomes the quoted text "-", so the price array stays aligned with the x
        // axis.
        prices.push_back(sample.price.empty() ? "\"-\"" : sample.price);
    }
    // Parse("{}") discards whatever the document held before.
    options.Parse("{}");
    options.SetText("title.text", "宝贝id：" + goods_id);
    options.SetText("title.subtext", "注：点击折线名开关显示。");
    options.SetRaw("xAxis.data", JsonArrayText(times, JsonArrayKind::Texts));
    options.SetText("yAxis.type", "value");
    const std::vector<std::pair<std::string, std::string>> series
        = { { "新增销量", JsonArrayText(growth) }, { "价格", JsonArrayText(prices, JsonArrayKind::RawTexts) } };
    // kTrendSeriesCount sets how many series are pushed; those past the two named ones get an
    // empty name and an empty data array.
    for (std::size_t k = 0; k < kTrendSeriesCount; ++k) {
        const std::string at = "series[" + std::to_string(k) + "].";
        options.Push("series", "{}");
        options.SetText(at + "name", k < series.size() ? series[k].first : std::string());
        options.SetText(at + "type", "line");
        options.SetBool(at + "smooth", true);
        options.SetRaw(at + "data", k < series.size() ? series[k].second : "[]");
        options.SetRaw(at + "areaStyle.normal", "");
    }
    // The legend names the named series only.
    const int count = options.Length("series");
    // The names are read back from the document, so the unnamed filler series stay out of the
    // legend.
    for (int i = 0; i < count; ++i) {
        const std::string name = options.GetString("series[" + std::to_string(i) + "].name");
        if (!name.empty())
            options.Push("legend.data", JsonDoc::Quote(name));
    }
    options.SetText("tooltip.trigger", "axis");
    return options.ToText();
}

std::vector<std::vector<std::string>> SalesDetailRows(
    const std::string& goods_id, const std::vector<SalesRecordSample>& samples)
{
    std::vector<std::vector<std::string>> rows;
    rows.reserve(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The first row has no previous sample, so its growth is 0; sales 100, 130 and 125 give 0,
        // 30 and -5.
        const long long added = i == 0 ? 0 : Difference(samples[i].sales, samples[i - 1].sales);
        rows.push_back({ std::to_string(i + 1), samples[i].time, goods_id, samples[i].price,
            std::to_string(samples[i].sales), std::to_string(added) });
    }
    return rows;
}

std::vector<std::vector<std::string>> SalesDailyRows(
    const std::string& goods_id, const std::vector<SalesRecordSample>& samples)
{
    std::vector<std::vector<std::string>> rows;
    std::size_t i = 0;
    while (i < samples.size()) {
        // The date is the text before the first space; a time with no space is its own date.
        const std::string date = samples[i].time.substr(0, samples[i].time.find(' '));
        // prices compared as numbers; samples without a price take no part
        std::optional<std::int64_t> lowPrice, highPrice;
        std::string lowText, highText;
        long long lowSales = samples[i].sales, highSales = samples[i].sales;
        std::size_t j = i;
        // Only consecutive samples with the same date are grouped, so a date that reappears after
        // another starts a new row.
        for (; j < samples.size() && samples[j].time.substr(0, samples[j].time.find(' ')) == date; ++j) {
            if (const auto price = PriceUnits(samples[j].price)) {
                // The comparison uses the parsed units, but the stored text of the extreme price
                // is shown; a date with no readable price leaves both price columns empty.
                if (!lowPrice || *price < *lowPrice) {
                    lowPrice = price;
                    lowText = samples[j].price;
                }
                if (!highPrice || *price > *highPrice) {
                    highPrice = price;
                    highText = samples[j].price;
                }
            }
            // The smallest and largest sales of the date are used, not the first and last, so the
            // units sold are never negative even if the total dropped.
            lowSales = std::min(lowSales, samples[j].sales);
            highSales = std::max(highSales, samples[j].sales);
        }
        // The row number is the count so far plus one, giving 1, 2, 3 and so on per date.
        rows.push_back({ std::to_string(rows.size() + 1), date, goods_id, lowText, highText, std::to_string(lowSales),
            std::to_string(highSales), std::to_string(Difference(highSales, lowSales)) });
        i = j;
    }
    return rows;
}

const std::vector<std::string>& SalesDetailCaptions()
{
    static const std::vector<std::string> captions = { "序号", "时间", "宝贝id", "价格", "销量", "新增销量" };
    return captions;
}

const std::vector<std::string>& SalesDailyCaptions()
{
    static const std::vector<std::string> captions
        = { "序号", "日期", "宝贝id", "最低价格", "最高价格", "起始销量", "期末销量", "售出件数" };
    return captions;
}

} // namespace shangque
