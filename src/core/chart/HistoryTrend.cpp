/*
 * Turns one goods item's history records into chart option text. Each builder opens its history if
 * it is not open yet. It then walks the records in the order Records returns them, so that order
 * becomes the time axis. It fills named series whose names pick their value axis through
 * TrendAxisOf. Finally it hands the series to BuildTrendOptions, which pads them to seven and
 * writes them into the shared options document.
 */
#include "chart/HistoryTrend.h"

#include "chart/TrendOptions.h"

namespace shangque {

TrendResult BuildKeywordTrend(
    KeywordHistory& history, const std::string& keyword, const std::string& goods_id, JsonDoc& options)
{
    TrendResult result;
    if (!history.IsOpen()) {
        const HistoryResult open = history.OpenKeywordHistory();
        if (!open.ok) {
            // A keyword history failure reports one fixed message, while the category builder
            // passes on the history's own messages; the detail is kept in both.
            result.messages.emplace_back(KeywordHistory::kTrendOpenFailedMessage);
            result.detail = open.detail;
            return result;
        }
    }
    std::vector<std::string> times;
    TrendSeries sales { "销量", {} };
    TrendSeries ranks { "排名", {} };
    TrendSeries prices { "价格", {} };
    // Ranks and sales become whole numbers, and a text that is not a number becomes 0. For ranks,
    // 0 is later drawn as a gap.
    for (const KeywordRecord& record : history.Records(goods_id, keyword)) {
        ranks.data.push_back(TrendNumber(record.ranking));
        sales.data.push_back(TrendNumber(record.sales));
        // Filling decimals rather than data makes BuildTrendOptions write the price texts as given
        // and put the series on the price axis.
        prices.decimals.push_back(TrendDecimal(record.price)); // 19.9 stays 19.9
        times.push_back(record.time);
    }
    result.option_text = BuildTrendOptions(
        options, keyword, goods_id, times, { std::move(sales), std::move(ranks), std::move(prices) });
    result.ok = true;
    return result;
}

TrendResult BuildCategoryTrend(CategoryHistory& history, const std::string& goods_id, JsonDoc& options)
{
    TrendResult result;
    if (!history.IsOpen()) {
        const HistoryResult open = history.OpenCategoryHistory();
        if (!open.ok) {
            result.messages = open.messages;
            result.detail = open.detail;
            return result;
        }
    }
    std::vector<std::string> times;
    // "一级排名", "二级排名" and "三级排名" contain neither "销量" nor "价格", so all three go to the reversed
    // rank axis.
    std::vector<TrendSeries> series { { "一级排名", {} }, { "二级排名", {} }, { "三级排名", {} }, { "销量", {} },
        { "价格", {} } };
    for (const CategoryRecord& record : history.Records(goods_id)) {
        series[0].data.push_back(TrendNumber(record.rank1));
        series[1].data.push_back(TrendNumber(record.rank2));
        series[2].data.push_back(TrendNumber(record.rank3));
        series[3].data.push_back(TrendNumber(record.sales));
        series[4].decimals.push_back(TrendDecimal(record.price));
        times.push_back(record.time);
    }
    // The goods id serves as both the title and the subtitle.
    result.option_text = BuildTrendOptions(options, goods_id, goods_id, times, std::move(series));
    result.ok = true;
    return result;
}

} // namespace shangque
