/*
 * Parses the level and parent options that the category list commands share. It returns 0 on
 * success and, for any refusal, UsageError's exit code.
 */
#include "CategoryLevelOptions.h"

#include "CliArgs.h"
#include "CliContext.h"

namespace shangque {

int ParseCategoryLevel(const CliContext& ctx, const std::vector<std::string>& args, CategoryIdParser parseId,
    int& level, long long& parent)
{
    CliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, { "--level", "--parent" }, {}, error))
        return ctx.UsageError(error);
    level = 1;
    // Accepts only 1 to 3; "--level 0" and "--level x" both get the same message.
    if (!CliArgs::ToInt(parsed.Value("--level", "1"), level) || level < 1 || level > 3)
        return ctx.UsageError("--level must be 1, 2 or 3");
    // The parent is parsed only for levels 2 and 3; when --parent is missing, parseId receives an
    // empty text.
    if (level > 1 && !parseId(parsed.Value("--parent"), parent))
        return ctx.UsageError("--level " + std::to_string(level) + " needs --parent ID (digits)");
    if (level == 1 && parsed.Has("--parent"))
        return ctx.UsageError("--parent goes with --level 2 or 3");
    return 0;
}

} // namespace shangque
