#pragma once
// The trend charts of the two rank histories: read a goods item's records and turn them into the
// options of a seven-series line chart (TrendOptions). The app shows the result in the chart viewer;
// the CLI prints the option text.
//
//   TrendResult trend = BuildKeywordTrend(keywordHistory, keyword, goods_id);
//   if (trend.ok) ChartViewer::Open(trend.option_text, parent); else show trend.messages
#include "extract/ChartOptions.h"
#include "store/CategoryHistory.h"
#include "store/KeywordHistory.h"

#include <string>
#include <vector>

namespace shangque {

struct TrendResult {
    bool ok = false;
    std::string option_text;
    std::vector<std::string> messages;
    std::string detail;
};

// Opens the history when needed; sales, rank and price of one keyword over its lookup times, titled
// with the keyword and subtitled with the goods id.
TrendResult BuildKeywordTrend(KeywordHistory& history, const std::string& keyword, const std::string& goods_id,
    JsonDoc& options = ChartOptions::Document());

// Opens the history when needed; the three level ranks, sales and price of a goods item over its lookup
// times, titled and subtitled with the goods id.
TrendResult BuildCategoryTrend(
    CategoryHistory& history, const std::string& goods_id, JsonDoc& options = ChartOptions::Document());

} // namespace shangque
