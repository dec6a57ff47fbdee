// The text and encoding helpers over any input: no crash, no hang, and text results stay UTF-8.
// Input: selector byte, then two markers and a text separated by NUL bytes.
#include "util/Encoding.h"
#include "util/GbkCodec.h"
#include "util/Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    using namespace shangque;
    // Byte 0 is only the selector; the markers and the text come from the bytes after it.
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    // This takes at most two NUL-terminated markers. For example, "a\0b\0xyz" gives left "a",
    // right "b" and text "xyz". With fewer NULs, each missing marker becomes a double quote and
    // the text starts after the last NUL found.
    while (parts.size() < 2) {
        const std::size_t nul = input.find('\0', pos);
        if (nul == std::string_view::npos)
            break;
        parts.push_back(input.substr(pos, nul - pos));
        pos = nul + 1;
    }
    const std::string_view text = input.substr(pos);
    const std::string_view left = parts.size() > 0 ? parts[0] : "\"";
    const std::string_view right = parts.size() > 1 ? parts[1] : "\"";

    // The low three bits pick the helper, and the higher bits feed counts and flags. For example,
    // selector 0x8C is 140 % 8 = 4, so case 4 runs with bit 0x80 set; data[0] / 8 ranges over
    // 0..31.
    switch (data[0] % 8) {
    case 0: {
        const std::string between = TextBetween(text, left, right, data[0] / 8, data[0] & 0x80);
        Check(between.size() <= text.size());
        std::vector<std::string> items;
        // The count that TextBetweenAll returns must match the number of items it appended.
        Check(TextBetweenAll(text, left, right, items) == static_cast<int>(items.size()));
        break;
    }
    case 1: {
        const auto items = SplitText(text, left);
        // Joining the pieces with the same separator must not grow the text; an empty separator is
        // excluded from this check.
        Check(left.empty() || JoinText(items, left).size() <= text.size());
        DedupeJoined(text, left);
        break;
    }
    case 2:
        RemoveBlankLines(text);
        ReplaceMany(text, { { std::string(left), std::string(right) } }, -1, data[0] / 8);
        break;
    case 3:
        Check(IsValidUtf8(UnescapeUnicode(text)));
        break;
    case 4:
        Check(IsValidUtf8(UrlDecode(text, data[0] & 0x80)));
        // Encoding decoded text and then decoding it again must give back the same text for either
        // value of bit 0x40.
        Check(UrlDecode(UrlEncode(Utf8BytesToText(text), data[0] & 0x40, true), true) == Utf8BytesToText(text));
        break;
    case 5: {
        // Any bytes, including NULs and invalid UTF-8, must survive a Base64 round trip unchanged.
        Check(Base64Decode(Base64Encode(text)) == text);
        Base64Decode(text);
        break;
    }
    case 6:
        Check(IsValidUtf8(Utf8BytesToText(text)));
        Check(IsValidUtf8(UnicodeBytesToText(text)));
        break;
    case 7:
        Check(IsValidUtf8(GbkToUtf8(text)));
        Utf8ToGbk(text);
        break;
    }
    return 0;
}
