#pragma once
// JSON array text of a list, for the chart builders: "[" + items joined by "," + "]"; "[]" for an empty list.
//
//   options.SetRaw("xAxis.data", JsonArrayText(times, JsonArrayKind::Texts));
//   options.SetRaw("series[0].data", JsonArrayText(sales));            // whole numbers
#include <string>
#include <vector>

namespace shangque {

enum class JsonArrayKind {
    Texts,        // each item as a JSON string (quotes, backslashes and control characters escaped)
    WholeNumbers, // each item read as a number, written as a whole decimal number
    RealNumbers,  // each item read as a number, written with "%.13g"
    RawTexts,     // each item unchanged (the caller gives JSON)
};

std::string JsonArrayText(const std::vector<std::string>& items, JsonArrayKind kind);
std::string JsonArrayText(const std::vector<long long>& wholeNumbers);
std::string JsonArrayText(const std::vector<double>& realNumbers);

} // namespace shangque
