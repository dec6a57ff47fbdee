#pragma once
// The options of a trend chart (ranks, sales and price over the lookup times), shared by the keyword and
// the category rank histories: always seven line series, unnamed empty ones after the named. Ranks,
// sales and prices each have their own value axis (the ranks' reversed, 1 at the top; a rank of 0, not on
// the pages, is a gap), so a sales line in the thousands never flattens a rank line.
//
//   std::string option_text = BuildTrendOptions(ChartOptions::Document(), keyword, goods_id, times,
//       {{"销量", sales}, {"排名", ranks}, {"价格", prices}});
//   ChartViewer::Open(option_text, parent);
#include "extract/JsonDoc.h"

#include <string>
#include <vector>

namespace shangque {

struct TrendSeries {
    std::string name;
    std::vector<long long> data;
    std::vector<std::string> decimals = {}; // when given, the values instead of data: decimal texts (prices)
};

inline constexpr std::size_t kTrendSeriesCount = 7;

// The value axis of a series (its yAxisIndex), by its name: "销量" sales, "价格" price, else ranks.
enum class TrendAxis { Rank = 0, Sales = 1, Price = 2 };
TrendAxis TrendAxisOf(const std::string& seriesName);

// Starts the document afresh, fills it and returns its text (JsonDoc::ToText). Series beyond the
// given ones, up to seven, have no name and no data.
std::string BuildTrendOptions(JsonDoc& options, const std::string& title, const std::string& subtitle,
    const std::vector<std::string>& axis, std::vector<TrendSeries> series);

// A stored rank, sales or price text as a whole number, truncated toward zero: "12.9" gives 12; empty or
// non-numeric text (anything but one decimal number between optional blanks) gives 0.
long long TrendNumber(const std::string& text);
// A stored price text as it is, in its shortest decimal form ("12.90" gives "12.9"); "0" when it is no price.
std::string TrendDecimal(const std::string& text);

} // namespace shangque
