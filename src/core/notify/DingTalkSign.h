#pragma once
// The signature of a 钉钉 custom robot whose security setting is "加签": the millisecond timestamp and
// the secret, joined by a line feed, are signed with HMAC-SHA256 under the secret; the signature goes
// Base64-encoded and then URL-encoded into the query parameters `timestamp` and `sign`.
//
//   std::string url = SignedDingTalkUrl(webhook, secret, UnixMilliseconds());
//   // https://oapi.dingtalk.com/robot/send?access_token=…&timestamp=1700000000000&sign=…
#include <string>
#include <string_view>

namespace shangque {

// The raw 32-byte HMAC-SHA256 of `data` under `key`.
std::string HmacSha256(std::string_view key, std::string_view data);

// Base64(HMAC-SHA256(secret, timestamp + "\n" + secret)), not yet URL-encoded.
std::string DingTalkSignature(std::string_view secret, long long timestampMs);

// Percent-encoding as a form encoder does it: letters, digits and "-_.*" stay, everything else
// becomes %XX (upper case). The Base64 characters "+", "/" and "=" are thus always escaped.
std::string FormUrlEncode(std::string_view text);

// The webhook address with "&timestamp=…&sign=…" added ("?" when it has no query yet).
std::string SignedDingTalkUrl(const std::string& webhook, std::string_view secret, long long timestampMs);

// Milliseconds since the Unix epoch, from the system clock.
long long UnixMilliseconds();

} // namespace shangque
