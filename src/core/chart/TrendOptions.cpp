#include "chart/TrendOptions.h"

#include "extract/JsonArrayText.h"
#include "util/Money.h"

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
    options.SetText("yAxis.type", "value");
    for (std::size_t n = 0; n < series.size(); ++n) {
        const std::string at = "series[" + std::to_string(n) + "].";
        options.Push("series", "{}");
        options.SetText(at + "name", series[n].name);
        options.SetText(at + "type", "line");
        options.SetBool(at + "smooth", true);
        options.SetRaw(at + "data", series[n].decimals.empty() ? JsonArrayText(series[n].data)
                                                              : JsonArrayText(series[n].decimals, JsonArrayKind::RawTexts));
        options.SetRaw(at + "areaStyle.normal", "");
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
