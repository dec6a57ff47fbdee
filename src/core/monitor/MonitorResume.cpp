/*
 * Translates the resume option and the competitor watch state to and from text values of a
 * SettingsFile: the option as "1" or "0", the marked ids as one bar-joined list and the period as
 * a decimal number.
 */
#include "monitor/MonitorResume.h"

#include "util/Text.h"

namespace shangque {

namespace {

bool AllDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

bool MonitorResume::Enabled(const SettingsFile& file)
{
    return file.Get(kSection, kKey) != "0";
}

void MonitorResume::SetEnabled(SettingsFile& file, bool on)
{
    file.Set(kSection, kKey, on ? "1" : "0");
}

CompetitorWatchState CompetitorWatchState::Load(const SettingsFile& file)
{
    CompetitorWatchState state;
    // Only all-digit pieces are kept, so any empty piece, such as one around the leading or
    // trailing bar that Store writes, is dropped.
    for (const std::string& id : SplitText(file.Get(MonitorResume::kStateSection, kMarkedKey), "|"))
        if (AllDigits(id))
            state.marked.push_back(id);
    const std::string period = file.Get(MonitorResume::kStateSection, kPeriodKey);
    // At most 11 digits keeps std::stoll from throwing on overflow; a missing, signed or overlong
    // period leaves 0, stopped.
    if (AllDigits(period) && period.size() < 12)
        state.period_ms = std::stoll(period);
    return state;
}

void CompetitorWatchState::Store(SettingsFile& file) const
{
    // An empty list stores "|", which Load reads back as no ids.
    std::string ids = "|";
    for (const std::string& id : marked)
        ids += id + "|";
    file.Set(MonitorResume::kStateSection, kMarkedKey, ids);
    file.Set(MonitorResume::kStateSection, kPeriodKey, std::to_string(period_ms));
}

} // namespace shangque
