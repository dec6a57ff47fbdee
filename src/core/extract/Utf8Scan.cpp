/*
 * Checks and repairs UTF-8. Utf8SequenceLength validates one sequence by its lead byte and the
 * allowed range of its second byte. ValidUtf8Length skips ASCII a word at a time and calls it only
 * where its fast three-byte path does not apply. AppendRepairedUtf8 alternates between copying the
 * valid prefix and replacing one bad byte.
 */
#include "extract/Utf8Scan.h"

#include <cstdint>
#include <cstring>

namespace shangque {

namespace {

// The top bit of each of eight bytes; a word ANDed with this mask is 0 only when all eight bytes
// are ASCII.
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t Load64(const char* p)
{
    std::uint64_t word;
    // memcpy reads eight bytes at any alignment without breaking aliasing rules.
    std::memcpy(&word, p, sizeof word);
    return word;
}

} // namespace

std::size_t Utf8SequenceLength(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80)
        return 1;
    std::size_t len = 0;
    // E0 needs A0 or more and F0 needs 90 or more (no overlong forms); ED stops at 9F (no
    // surrogates) and F4 at 8F (nothing past U+10FFFF).
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0)
            lo = 0xA0;
        if (c == 0xED)
            hi = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0)
            lo = 0x90;
        if (c == 0xF4)
            hi = 0x8F;
    } else {
        // C0, C1, F5 to FF and lone continuation bytes start no sequence.
        return 0;
    }
    if (i + len > text.size())
        return 0;
    const unsigned char second = byte(i + 1);
    if (second < lo || second > hi)
        return 0;
    for (std::size_t k = 2; k < len; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    return len;
}

std::size_t ValidUtf8Length(std::string_view text)
{
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        // ASCII runs: 32 bytes, then 8 bytes at a time
        while (i + 32 <= size
            && ((Load64(data + i) | Load64(data + i + 8) | Load64(data + i + 16) | Load64(data + i + 24)) & kHighBits)
                == 0)
            i += 32;
        while (i + 8 <= size && (Load64(data + i) & kHighBits) == 0)
            i += 8;
        while (i < size && static_cast<unsigned char>(data[i]) < 0x80)
            ++i;
        // a run of multi-byte sequences (Chinese text)
        while (i < size && static_cast<unsigned char>(data[i]) >= 0x80) {
            const auto lead = static_cast<unsigned char>(data[i]);
            // E0 and ED are left out here because their second byte has a narrower range.
            if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && i + 2 < size
                && (static_cast<unsigned char>(data[i + 1]) & 0xC0) == 0x80
                && (static_cast<unsigned char>(data[i + 2]) & 0xC0) == 0x80) {
                i += 3; // most Chinese characters: a lead byte whose second byte may be any continuation byte
                continue;
            }
            const std::size_t n = Utf8SequenceLength(text, i);
            if (n == 0)
                return i;
            i += n;
        }
    }
    return size;
}

void AppendRepairedUtf8(std::string& out, std::string_view text)
{
    while (!text.empty()) {
        const std::size_t valid = ValidUtf8Length(text);
        out.append(text.substr(0, valid));
        if (valid == text.size())
            return;
        out += "\xEF\xBF\xBD";
        // Skips exactly one bad byte; e.g. E4 B8 61 gives U+FFFD twice (for E4, then for the lone
        // B8), followed by "a".
        text.remove_prefix(valid + 1);
    }
}

std::string RepairedUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 16);
    AppendRepairedUtf8(out, text);
    return out;
}

} // namespace shangque
