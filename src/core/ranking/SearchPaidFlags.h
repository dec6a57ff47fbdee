#pragma once
// The paid flags of a search page, read in one pass over its JSON without building a document: item j
// (an element of the root's "items" array) is paid when its member "ad" is present and neither null nor
// an empty text, which is what a non-empty text of the path "items[j].ad" means. Several times cheaper
// than parsing a page of 499 items into a document.
//
//   std::vector<bool> paid;
//   if (!ReadSearchPaidFlags(body, paid)) ...   // not JSON (or null): no flags
#include <string_view>
#include <vector>

namespace shangque {

// True when the text is a JSON value other than null; `flags` then holds one flag per item (none when the
// root has no "items" array). False, with `flags` empty, otherwise.
bool ReadSearchPaidFlags(std::string_view text, std::vector<bool>& flags);

} // namespace shangque
