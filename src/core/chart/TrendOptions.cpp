#include "chart/TrendOptions.h"

#include "extract/JsonArrayText.h"
#include "util/Money.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace shangque {

std::string BuildTrendOptions(JsonDoc& options, const std::string& title, const std::string& subtitle,
    const std::vector<std::string>& axis, std::vector<TrendSeries> series)
{
    if (series.size() < kTrendSeriesCount)
        series.resize(kTrendSeriesCount);
    options.Parse("{}");
    options.SetText("title.text", title);
    options.SetText("title.subtext", subtitle);
    options.SetRaw("xAxis.data", JsonArrayText(axis, JsonArrayKind::Texts));
    // Ranks (a few hundred at most), sales (thousands) and prices (tens) each get an axis of their own,
    // the ranks' reversed with 1 at the top, so that every line can be read.
    // Each axis reaches a little beyond its largest value, so that no line runs along an edge of the chart
    // (the worst rank along the time axis, the price along the top).
    long long worstRank = 0, highestPrice = 0;
    for (const TrendSeries& one : series) {
        for (const std::string& price : one.decimals) { // whole yuan above the highest stored price
            const auto units = ParseDecimalUnits(price, 6);
            if (units && *units > 0)
                highestPrice = std::max<long long>(highestPrice, (*units + 999'999) / 1'000'000);
        }
        for (long long value : one.data) {
            if (TrendAxisOf(one.name) == TrendAxis::Rank)
                worstRank = std::max(worstRank, value);
            else if (TrendAxisOf(one.name) == TrendAxis::Price)
                highestPrice = std::max(highestPrice, value);
        }
    }
    const auto roomAbove = [](long long value) { return value + std::max(1LL, value / 5); };
    std::string rankAxis = R"({"type":"value","name":"排名","inverse":true,"min":1,"position":"left")";
    if (worstRank > 0)
        rankAxis += ",\"max\":" + std::to_string(roomAbove(worstRank));
    std::string priceAxis = R"({"type":"value","name":"价格","position":"right","offset":60)";
    if (highestPrice > 0)
        priceAxis += ",\"max\":" + std::to_string(roomAbove(highestPrice));
    options.SetRaw("yAxis", "[" + rankAxis + "}," + R"({"type":"value","name":"销量","position":"right"},)" + priceAxis
                                + "}]");
    options.SetRaw("grid", R"({"left":60,"right":130})");
    for (std::size_t n = 0; n < series.size(); ++n) {
        const std::string at = "series[" + std::to_string(n) + "].";
        const TrendAxis kind = TrendAxisOf(series[n].name);
        options.Push("series", "{}");
        options.SetText(at + "name", series[n].name);
        options.SetText(at + "type", "line");
        options.SetBool(at + "smooth", true);
        options.SetRaw(at + "yAxisIndex", std::to_string(static_cast<int>(kind)));
        if (!series[n].decimals.empty()) { // prices as stored, 19.9 stays 19.9
            options.SetRaw(at + "data", JsonArrayText(series[n].decimals, JsonArrayKind::RawTexts));
        } else if (kind == TrendAxis::Rank) {
            // 0 is "not on the pages": a gap in the line, not a point above rank 1
            std::string data = "[";
            for (std::size_t i = 0; i < series[n].data.size(); ++i)
                data += (i ? "," : "") + (series[n].data[i] > 0 ? std::to_string(series[n].data[i]) : "\"-\"");
            options.SetRaw(at + "data", data + "]");
        } else {
            options.SetRaw(at + "data", JsonArrayText(series[n].data));
        }
        if (kind == TrendAxis::Sales) // a light fill, so that the lines in front of it stay in view
            options.SetRaw(at + "areaStyle.normal", R"({"opacity":0.15})");
    }
    // One legend entry per series, in series order, empty names included. Each name goes in as one JSON
    // string, so a name holding a comma stays one entry.
    const int count = options.Length("series");
    for (int i = 0; i < count; ++i)
        options.Push("legend.data", JsonDoc::Quote(options.GetString("series[" + std::to_string(i) + "].name")));
    options.SetText("tooltip.trigger", "axis");
    return options.ToText();
}

std::string TrendDecimal(const std::string& text)
{
    const std::size_t begin = text.find_first_not_of(" \t");
    const auto units = begin == std::string::npos ? std::nullopt : ParseDecimalUnits(text, 6);
    return units && *units >= 0 ? FormatDecimalUnits(*units, 6) : "0";
}

TrendAxis TrendAxisOf(const std::string& seriesName)
{
    if (seriesName.find("销量") != std::string::npos)
        return TrendAxis::Sales;
    if (seriesName.find("价格") != std::string::npos)
        return TrendAxis::Price;
    return TrendAxis::Rank;
}

long long TrendNumber(const std::string& text)
{
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return 0;
    std::size_t end = text.find_last_not_of(" \t") + 1;
    if (text[begin] == '+')
        ++begin;
    double value = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc() || ptr != last || !std::isfinite(value))
        return 0;
    value = std::trunc(value);
    constexpr double kMax = static_cast<double>(std::numeric_limits<long long>::max());
    if (value >= kMax)
        return std::numeric_limits<long long>::max();
    if (value <= -kMax)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(value);
}

} // namespace shangque
