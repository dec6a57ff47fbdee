// Fuzz target: the parcel tracker's cleaning of pasted numbers and its reading of the service's answers.
// Cleaned numbers are digit runs, each once and never none; every answer gives one row for its number,
// marked "签" only when its latest record says so.
#include "backend/ParcelTracker.h"
#include "backend/TrackingCaptcha.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace shangque;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const CleanedNumbers cleaned = ParcelTracker::CleanTrackingNumbers(text);
    if (cleaned.numbers.empty())
        std::abort();
    std::set<std::string> seen;
    for (const std::string& number : cleaned.numbers)
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || !seen.insert(number).second)
            std::abort();
    const TrackingRow row = ParcelTracker::ParseTrackingAnswer(text, "42");
    if (row.tracking_number != "42")
        std::abort();
    if (row.signed_mark != "" && row.signed_mark != "签" && row.signed_mark != "退")
        std::abort();
    for (const char* refused : { "拒签", "退回", "签收失败", "未签收", "待签收" })
        if (row.signed_mark == "签" && row.latest_text.find(refused) != std::string::npos)
            std::abort();
    const std::string value = TrackingCaptcha::QueryValue(text);
    if (value.find_first_of("&=+# ?/") != std::string::npos)
        std::abort();
    return 0;
}
