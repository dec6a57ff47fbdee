/*
 * Builds JSON array text from lists for the chart builders. Every kind goes through Join, which
 * only adds brackets and commas, so each item's formatter alone decides validity. Text items are
 * quoted, read as numbers or passed through raw. Numbers read from text use LeadingNumber, and
 * numbers become either whole or thirteen-digit text.
 */
#include "extract/JsonArrayText.h"

#include "extract/JsonDoc.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace shangque {

namespace {

// The number at the start of text (after spaces); 0 when there is none.
double LeadingNumber(const std::string& text)
{
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos)
        return 0;
    const char* first = text.data() + i;
    // std::from_chars rejects a leading '+', so it is skipped here and "+12" reads as 12.
    if (*first == '+')
        ++first;
    double value = 0;
    // from_chars reads only a prefix, so trailing text is ignored: "12.5元" gives 12.5, and "abc"
    // gives 0.
    auto res = std::from_chars(first, text.data() + text.size(), value);
    if (res.ec != std::errc() || std::isnan(value) || std::isinf(value))
        return 0;
    return value;
}

std::string WholeText(double v)
{
    if (std::isnan(v))
        return "0";
    v = std::trunc(v);
    // 9.2e18 lies just below the long long maximum (about 9.22e18), so the cast below stays in
    // range; anything at or above it clamps to the maximum.
    if (v >= 9.2e18)
        return std::to_string(std::numeric_limits<long long>::max());
    if (v <= -9.2e18)
        return std::to_string(std::numeric_limits<long long>::min());
    return std::to_string(static_cast<long long>(v));
}

std::string RealText(double v)
{
    if (std::isnan(v) || std::isinf(v))
        return "null"; // "%.13g" would give nan/inf, which is no JSON
    char buf[64];
    // to_chars ignores the C locale, so the decimal point is always '.'; 1/3 gives
    // "0.3333333333333".
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 13);
    return std::string(buf, res.ptr);
}

template <typename T, typename F>
std::string Join(const std::vector<T>& items, F format)
{
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ',';
        out += format(items[i]);
    }
    out += ']';
    return out;
}

} // namespace

std::string JsonArrayText(const std::vector<std::string>& items, JsonArrayKind kind)
{
    switch (kind) {
    case JsonArrayKind::Texts: return Join(items, [](const std::string& s) { return JsonDoc::Quote(s); });
    case JsonArrayKind::WholeNumbers:
        return Join(items, [](const std::string& s) { return WholeText(LeadingNumber(s)); });
    case JsonArrayKind::RealNumbers:
        return Join(items, [](const std::string& s) { return RealText(LeadingNumber(s)); });
    case JsonArrayKind::RawTexts: break;
    }
    // RawTexts ends the switch and lands here, so its items are copied unchanged, and the caller
    // must pass valid JSON.
    return Join(items, [](const std::string& s) { return s; });
}

std::string JsonArrayText(const std::vector<long long>& wholeNumbers)
{
    return Join(wholeNumbers, [](long long v) { return std::to_string(v); });
}

std::string JsonArrayText(const std::vector<double>& realNumbers)
{
    return Join(realNumbers, [](double v) { return RealText(v); });
}

} // namespace shangque
