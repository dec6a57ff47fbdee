#pragma once
// Conversion between our UTF-8 text and GBK (code page 936), for the files and peers that use GBK:
// the settings file, table exports, chart pages, answers read as GBK. The only user of iconv.
//
//     std::string gbk = Utf8ToGbk("女鞋");   // "\xC5\xAE\xD0\xAC"
//     std::string utf8 = GbkToUtf8(gbk);      // "女鞋"
#include <string>
#include <string_view>

namespace shangque {

// GBK bytes read as UTF-8 text. A byte sequence that is not GBK becomes U+FFFD; nothing is dropped
// silently and the result is always valid UTF-8.
std::string GbkToUtf8(std::string_view gbk);

// UTF-8 text written as GBK bytes. Characters that GBK lacks, and invalid UTF-8 bytes, become "?".
std::string Utf8ToGbk(std::string_view utf8);

} // namespace shangque
