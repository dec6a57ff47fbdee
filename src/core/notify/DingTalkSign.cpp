/*
 * Builds a signed webhook address: DingTalkSignature signs the timestamp and secret through
 * HmacSha256 and Base64-encodes the digest, FormUrlEncode escapes the result, and
 * SignedDingTalkUrl appends both query parameters.
 */
#include "notify/DingTalkSign.h"

#include "util/Encoding.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <chrono>

namespace shangque {

std::string HmacSha256(std::string_view key, std::string_view data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest, &length))
        return {};
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string DingTalkSignature(std::string_view secret, long long timestampMs)
{
    // The secret is both the HMAC key and the last line of the signed text.
    const std::string toSign = std::to_string(timestampMs) + "\n" + std::string(secret);
    return Base64Encode(HmacSha256(secret, toSign));
}

std::string FormUrlEncode(std::string_view text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == '.' || c == '*') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // Each escaped byte becomes two upper-case hex digits: "+" (0x2B) becomes "%2B", a
            // space "%20", and each byte of a multi-byte UTF-8 character is escaped separately.
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string SignedDingTalkUrl(const std::string& webhook, std::string_view secret, long long timestampMs)
{
    // A webhook that already has a query gets "&"; one without gets "?".
    const char joiner = webhook.find('?') == std::string::npos ? '?' : '&';
    return webhook + joiner + "timestamp=" + std::to_string(timestampMs)
        + "&sign=" + FormUrlEncode(DingTalkSignature(secret, timestampMs));
}

long long UnixMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace shangque
