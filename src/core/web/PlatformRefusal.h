#pragma once
// The platform's own word on why an answer is not the data that was asked for: its error text, a
// verification demand (captcha, "访问太频繁") or an expired login. Every reader that finds an answer it
// does not understand turns it into a failure message through UnreadableAnswerMessage, so that the
// merchant sees "平台拒绝：请输入验证码" instead of an empty list.
//
//   if (!understood) return Failure(UnreadableAnswerMessage(request.status, body));
//   if (auto refusal = ReadPlatformRefusal(body); refusal && refusal->verification) backoff.OnRefused();
#include <optional>
#include <string>
#include <string_view>

namespace shangque {

struct PlatformRefusal {
    bool verification = false; // a captcha or "too frequent" demand: a watcher should slow down
    bool expired_login = false; // error code 40001 or the backend's "please log in" texts
    std::string text; // the platform's own text ("请输入验证码"), "" when it gave none
};

// Reads a refusal out of an answer body, JSON or not: the members "error_msg", "errorMsg", "message"
// (only beside a false "success"), the code 40001 (expired), a "verify_auth_token", and the
// usual captcha / too-frequent wording, in the error text or in an HTML page.
// nullopt when nothing in the body reads as a refusal.
std::optional<PlatformRefusal> ReadPlatformRefusal(std::string_view body);

// The one-line failure for an answer a reader could not use:
//   "平台拒绝：<text>"                  the body carries the platform's text
//   "平台要求验证" / "登录已过期"        a bare verification demand / expired login without text
//   "服务器返回错误 <status>"            a status of 400 or more without a text
//   "平台返回了无法识别的内容"           anything else
std::string UnreadableAnswerMessage(int httpStatus, std::string_view body);

} // namespace shangque
