/*
 * Reads and prints money as exact int64 counts of 10^-decimals units, working digit by digit so no
 * floating point is involved. ParseDecimalUnits and ParseWholeUnits both build their value through
 * PushDigit, which refuses any step past INT64_MAX. FormatDecimalUnits goes the other way,
 * splitting the decimal digits of the magnitude into whole and fraction parts.
 */
#include "util/Money.h"

#include <limits>

namespace shangque {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// value * 10 + digit, false on overflow.
bool PushDigit(std::int64_t& value, int digit)
{
    // (kMax - digit) / 10 rounds down, so this test holds exactly when value * 10 + digit would
    // exceed kMax. With value 922337203685477580, digit 7 reaches kMax and passes, while digit 8
    // fails.
    if (value > (kMax - digit) / 10)
        return false;
    value = value * 10 + digit;
    return true;
}

} // namespace

std::optional<std::int64_t> ParseDecimalUnits(std::string_view text, int decimals)
{
    // 10^18 still fits in int64; a larger scale could not hold even one whole unit.
    if (decimals < 0 || decimals > 18)
        return std::nullopt;
    text = TrimBlanks(text);
    std::int64_t value = 0;
    int fractionDigits = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    for (char c : text) {
        if (c == '.') {
            if (seenPoint)
                return std::nullopt;
            seenPoint = true;
            continue;
        }
        if (!IsDigit(c))
            return std::nullopt;
        seenDigit = true;
        // Trailing zeros count too: with 3 decimals "2.015" passes but "2.0150" is rejected.
        if (seenPoint && ++fractionDigits > decimals)
            return std::nullopt;
        if (!PushDigit(value, c - '0'))
            return std::nullopt;
    }
    if (!seenDigit)
        return std::nullopt;
    // Scales up to the unit. "2.01" with 3 decimals has pushed 201 with two fraction digits, so
    // one more 0 gives 2010. This padding can overflow as well.
    for (; fractionDigits < decimals; ++fractionDigits)
        if (!PushDigit(value, 0))
            return std::nullopt;
    return value;
}

std::string FormatDecimalUnits(std::int64_t units, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 18)
        decimals = 18;
    const bool negative = units < 0;
    // The magnitude as unsigned so that INT64_MIN prints too.
    std::uint64_t magnitude = negative ? std::uint64_t(0) - static_cast<std::uint64_t>(units)
                                       : static_cast<std::uint64_t>(units);
    std::string digits = std::to_string(magnitude);
    // Pads so at least one whole digit remains: 5 hundredths become "005", split into "0" and
    // "05", and print as "0.05".
    if (digits.size() <= static_cast<std::size_t>(decimals))
        digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
    std::string fraction = digits.substr(digits.size() - static_cast<std::size_t>(decimals));
    // Strips trailing zeros: 150 hundredths split into "1" and "50", which prints as "1.5".
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string out = negative ? "-" : "";
    out += whole;
    if (!fraction.empty())
        out += "." + fraction;
    return out;
}

std::optional<std::int64_t> ParseWholeUnits(std::string_view text)
{
    bool negative = false;
    // No blanks or "+" are accepted. Because the magnitude must fit kMax, "-9223372036854775808"
    // is rejected.
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (!IsDigit(c) || !PushDigit(value, c - '0'))
            return std::nullopt;
    }
    return negative ? -value : value;
}

} // namespace shangque
