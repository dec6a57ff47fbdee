/*
 * Reads all of standard input as lines for the lookup commands, and applies the settings file's
 * bundle id to the app's header lines.
 */
#include "LookupInput.h"

#include "CliContext.h"
#include "ranking/MobileClientHeader.h"
#include "store/SettingsFile.h"
#include "util/Text.h"

#include <istream>
#include <iterator>

namespace shangque {

std::vector<std::string> ReadInputLines(const CliContext& ctx)
{
    const std::string text { std::istreambuf_iterator<char>(ctx.in()), std::istreambuf_iterator<char>() };
    std::vector<std::string> lines = SplitText(text, "\n");
    // Drops the CR that a CR LF line end leaves, one per line.
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    return lines;
}

void ApplyBundleSetting()
{
    SettingsFile settings(SettingsFile::DefaultPath());
    if (settings.Load())
        MobileClientHeader::LoadBundleId(settings);
}

} // namespace shangque
