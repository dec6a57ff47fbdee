#pragma once
// The order in which a list's rows are shown after a click on a column header. Rows are inserted one by one,
// top to bottom, into an ordered list by binary search; equal values keep a fixed, documented placement
// (a value equal to the first one so far goes in front of it, one equal to the last goes after it).
//
//   auto order = SortListByColumn(columnTexts, SortKind::Number, true, false);
//   // row r of the list now shows the cells of old row order[r]; check marks and images stay in place.
#include <cstddef>
#include <string>
#include <vector>

namespace shangque {

enum class SortKind { Number = 0, Text = 1, DateTime = 2, TrueFalse = 3 };

// 0..3 as the enum; anything above 3 (or below 0) is Text.
SortKind SortKindFromInt(int kind);

// column[i] is the text of row i in the sort column. Returns the new order: order[r] = the old row whose
// cells go to row r. Number: the text's leading number (none gives 0); DateTime: the text read as a time
// (unreadable text comes before every time); both equal within 0.0000001. Text: byte order of the GBK
// form, letter case folded unless case_sensitive. TrueFalse: rows not "假" go in front of everything so
// far, rows "假" go last. With ascending false the order is read from the end.
std::vector<std::size_t> SortListByColumn(const std::vector<std::string>& column, SortKind kind,
                                          bool case_sensitive = true, bool ascending = true);

// The numeric key of a text as the Number kind reads it ("12.5abc" -> 12.5, "abc" -> 0).
double SortNumberValue(const std::string& text);
// The key of a text as the DateTime kind reads it (seconds); unreadable text gives a value below all times.
double SortDateTimeValue(const std::string& text);

} // namespace shangque
