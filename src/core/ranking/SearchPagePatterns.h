#pragma once
// A search page read the plain way, which defines what the page reader must give: the paid flags through a
// full JSON parser (item j is paid when the text of "items[j].ad" is not empty) and the goods ids, names,
// prices and sales through RegexMatcher and the four patterns of the page. The fast SearchPageReader is
// checked against it (tests, fuzz target, benchmark); the lookups use the reader.
//
//   bool json = false;
//   SearchItem items = ReadSearchPageByPatterns(text, &json);
#include "ranking/KeywordRankRow.h"

#include <string_view>
#include <vector>

namespace shangque {

// The patterns, as the rank finder's page gives them.
inline constexpr const char* kSearchGoodsIdPattern = R"("goods_id":(\d+))";
inline constexpr const char* kSearchPricePattern = R"("price":(\d+))";
inline constexpr const char* kSearchSalesPattern = R"("sales":(\d+))";
inline constexpr const char* kSearchNamePattern = R"re("goods_name":"(.*?)")re";

// The paid flags by a JSON parser: true when the text is a JSON value other than null; `flags` then holds
// one flag per element of the root's "items" array (none when there is no such array). False, with
// `flags` empty, otherwise.
bool ReadSearchPaidFlagsByParser(std::string_view text, std::vector<bool>& flags);

// The whole page: flags by the parser, lists by the patterns (over the text with bad bytes repaired).
SearchItem ReadSearchPageByPatterns(std::string_view text, bool* isJson = nullptr);

} // namespace shangque
