#pragma once
// Splitting of protocol text (cookie items at ";", header lines at CR LF) byte by byte. Header and
// cookie bytes come from outside and need not be valid UTF-8, and their separators are plain ASCII,
// so no byte is ever taken as part of a multi-byte character here. Same item rules as SplitText: each
// separator ends an item, a final separator adds no empty item, an empty text gives no items.
#include <string>
#include <string_view>
#include <vector>

namespace shangque {

inline std::vector<std::string> SplitBytes(std::string_view text, std::string_view separator)
{
    std::vector<std::string> items;
    if (separator.empty()) {
        if (!text.empty())
            items.emplace_back(text);
        return items;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            items.emplace_back(text.substr(start));
            break;
        }
        items.emplace_back(text.substr(start, end - start));
        start = end + separator.size();
    }
    return items;
}

} // namespace shangque
