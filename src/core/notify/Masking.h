#pragma once
// Buyers' personal data in alerts: an alert that leaves the program (a group chat, a webhook, the
// desktop) carries a phone number cut to its first 3 and last 4 digits and a name cut to its first
// character, never the whole.
//
//   MaskPhone("13812345678")  -> "138****5678"
//   MaskName("张三丰")         -> "张*"
#include <string>
#include <string_view>

namespace shangque {

// The first 3 and last 4 digits with "****" between. Separators (spaces, "-", "+86") are dropped first;
// a number of fewer than 8 digits keeps nothing but "****" (it would give too much away).
std::string MaskPhone(std::string_view phone);

// The first character (UTF-8 aware) followed by "*"; an empty name stays empty.
std::string MaskName(std::string_view name);

} // namespace shangque
