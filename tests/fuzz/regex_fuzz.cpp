// Any pattern over any text: the matcher must never crash, hang or hand out text that is not UTF-8.
// Input: options byte, then pattern and text separated by the first NUL byte.
#include "extract/RegexMatcher.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool ValidUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = input.find('\0');
    const std::string_view pattern = input.substr(0, split);
    const std::string_view text = split == std::string_view::npos ? input : input.substr(split + 1);

    shangque::RegexMatcher re;
    const bool ok = re.Execute(pattern, text, flags & 1, flags & 2, flags & 4, flags & 8);
    if (!ok && re.MatchCount() != 0)
        std::abort();
    for (int i = 1; i <= re.MatchCount() && i <= 64; ++i) {
        for (int k = 0; k <= 4; ++k) {
            if (!ValidUtf8(re.SubMatchView(i, k)))
                std::abort();
        }
    }
    if (!ValidUtf8(re.Replace("")))
        std::abort();
    return 0;
}
