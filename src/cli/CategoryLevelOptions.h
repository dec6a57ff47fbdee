#pragma once
// The options "[--level 1|2|3] [--parent ID]" of the two category list commands (categories of the public
// category tree, shop-categories of the merchant backend): level 1, or a level 2 or 3 list under a parent.
// Each command checks the parent id by the rule of its own source.
//
//   int level = 1;
//   long long parent = 0;
//   if (const int code = ParseCategoryLevel(ctx, args, ParseId, level, parent)) return code;
#include <string>
#include <vector>

namespace shangque {

class CliContext;

using CategoryIdParser = bool (*)(const std::string& text, long long& id);

// Reads --level (default 1) and, for levels 2 and 3, --parent through `parseId`. 0, or the usage error's exit
// code; `parent` is left as it was for level 1.
int ParseCategoryLevel(const CliContext& ctx, const std::vector<std::string>& args, CategoryIdParser parseId,
    int& level, long long& parent);

} // namespace shangque
