#pragma once
// The UTF-8 check behind every reading of response text: how much of a text is valid UTF-8, and a repaired
// copy in which each byte that starts no valid sequence is U+FFFD. Plain ASCII runs are skipped 32 bytes at
// a time, so a page that is mostly JSON punctuation and digits is checked at memory speed.
//
//   if (ValidUtf8Length(text) == text.size()) ...   // valid: use it as it is
//   std::string fixed = RepairedUtf8(text);          // otherwise
#include <cstddef>
#include <string>
#include <string_view>

namespace shangque {

// Length of the valid UTF-8 sequence at text[i] (1 to 4), or 0 when the bytes there start none. Overlong
// forms, surrogates and code points above U+10FFFF are not valid.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

// Length of the longest prefix of text that is valid UTF-8 (text.size() when all of it is).
std::size_t ValidUtf8Length(std::string_view text);

// Appends text to out with each byte that starts no valid sequence replaced by U+FFFD.
void AppendRepairedUtf8(std::string& out, std::string_view text);

// The text with each byte that starts no valid sequence replaced by U+FFFD.
std::string RepairedUtf8(std::string_view text);

} // namespace shangque
