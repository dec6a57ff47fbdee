/*
 * Cuts phone numbers and names down to the few characters an alert may show.
 */
#include "notify/Masking.h"

#include <algorithm>

namespace shangque {

std::string MaskPhone(std::string_view phone)
{
    std::string digits;
    for (char c : phone)
        if (c >= '0' && c <= '9')
            digits += c;
    // Only numbers longer than 11 digits lose a leading "86": "8613812345678" (13 digits) becomes
    // "13812345678", while an 11-digit number starting with 86 keeps it.
    if (digits.size() > 11 && digits.compare(0, 2, "86") == 0)
        digits.erase(0, 2); // country code
    if (digits.empty())
        return {};
    // the first 3 and last 4 digits show only when at least 4 stay hidden between them
    if (digits.size() < 11)
        return std::string(digits.size(), '*');
    // Example: 12 digits show the first 3 and last 4 with 5 stars between them.
    return digits.substr(0, 3) + std::string(digits.size() - 7, '*') + digits.substr(digits.size() - 4);
}

std::string MaskName(std::string_view name)
{
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
        name.remove_prefix(1);
    if (name.empty())
        return {};
    const unsigned char lead = static_cast<unsigned char>(name.front());
    std::size_t length = 1;
    // The lead byte gives the UTF-8 sequence length; a sequence cut short at the end keeps only
    // the bytes there, and a continuation byte (0x80–0xBF) counts as one byte.
    if (lead >= 0xF0)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    length = std::min(length, name.size());
    return std::string(name.substr(0, length)) + "*";
}

} // namespace shangque
