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

// The first 3 and last 4 digits with a "*" for each digit between ("138****5678"). Separators (spaces,
// "-", "+86") are dropped first. A number that would keep fewer than 4 digits hidden that way (fewer than
// 11 digits) shows none: "*" for every digit ("12345678" -> "********").
std::string MaskPhone(std::string_view phone);

// The first character (UTF-8 aware) followed by "*"; an empty name stays empty.
std::string MaskName(std::string_view name);

} // namespace shangque
