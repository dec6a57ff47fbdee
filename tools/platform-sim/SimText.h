#pragma once
// Writing text into simulated answers the way the platform writes it.
//
//   body += R"("opt_name":")" + SimUnicodeEscaped("女装") + "\"";  // "opt_name":"\u5973\u88c5"
//   body += R"("nickname":)" + SimJsonQuoted(nickname);          // quoted, escaped, non-ASCII as \u
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <string>

namespace shangque {

// The text with every character outside ASCII written as \uXXXX (all names here are in the BMP); ASCII
// characters stay as they are, quotes and backslashes included.
inline std::string SimUnicodeEscaped(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const int length = c >= 0xE0 ? 3 : 2;
        std::uint32_t code = length == 3 ? (c & 0x0Fu) : (c & 0x1Fu);
        for (int k = 1; k < length && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(code));
        out += buffer;
        i += length;
    }
    return out;
}

// The text as a JSON string with its quotes, escaped, non-ASCII as \u escapes.
inline std::string SimJsonQuoted(const std::string& text)
{
    using Json = nlohmann::ordered_json;
    return Json(text).dump(-1, ' ', true, Json::error_handler_t::replace);
}

} // namespace shangque
