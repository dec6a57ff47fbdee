#pragma once
// Money as the platform carries it: whole numbers of a small unit (hundredths of a yuan on the
// public hosts and in orders, thousandths on the promotion endpoints). Typed yuan are read as exact
// decimal text, never through a double (a double turns 32.3 into 32299 thousandths), and amounts are
// printed back in their shortest decimal form.
//
//     auto bid = ParseDecimalUnits("2.01", kThousandths);   // 2010
//     FormatDecimalUnits(123456, kThousandths);             // "123.456"
//     FormatDecimalUnits(100000, kThousandths);             // "100"
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shangque {

inline constexpr int kHundredths = 2;
inline constexpr int kThousandths = 3;

// `text` (surrounding spaces and tabs allowed) as a count of 10^-decimals units: digits with at most
// one "." and at most `decimals` digits after it ("5", "5.", ".5", "0.250" are fine). Empty text, a
// sign, any other character, more decimals than the unit holds, or a value past int64 give nullopt.
std::optional<std::int64_t> ParseDecimalUnits(std::string_view text, int decimals);

// `units` of 10^-decimals as the shortest decimal text: no trailing zeros after the point and no
// point when whole ("-1.5", "0.05", "7"). `decimals` from 0 to 18.
std::string FormatDecimalUnits(std::int64_t units, int decimals);

// A whole number of units sent as digits text, e.g. an amount or a wire value read back: digits only
// (an optional leading "-"), nullopt otherwise or past int64.
std::optional<std::int64_t> ParseWholeUnits(std::string_view text);

} // namespace shangque
