#pragma once
// Reads a keyword search page in two passes over its text, at memory speed: one pass checks the JSON and
// takes the paid flags, one pass takes the goods ids, names, prices and sales. The lists are exactly those
// of the page's patterns and JSON paths (ReadSearchPageByPatterns, which tests and a fuzz target hold it
// to), down to their corners: patterns match case-insensitively ("GOODS_ID", and "ſ" for "s", as the
// matcher does), a run of equal goods ids counts once, a name ends at the first double quote (escaped or
// not) and not across a line feed, and a text that is not JSON gives no paid flags.
//
//   PageText page = PageText::FromBody(std::move(body));
//   bool json = false;
//   SearchItem items = ReadSearchPageText(page.View(), &json);
#include "ranking/KeywordRankRow.h"

#include <string_view>
#include <vector>

namespace shangque {

// The page's lists from a text that is valid UTF-8 (a PageText's view).
SearchItem ReadSearchPageText(std::string_view validText, bool* isJson = nullptr);

// The paid flags of a text that is valid UTF-8: true when it is a JSON value other than null; `flags`
// then holds one flag per element of the root's "items" array (none without such an array), an element
// being paid when its member "ad" is present and neither null nor an empty text (the last "ad" counts
// when there are several). False, with `flags` empty, otherwise. As for the parser, the input ends at
// a NUL byte.
bool ReadSearchPaidFlags(std::string_view validText, std::vector<bool>& flags);

} // namespace shangque
