#pragma once
// The captcha of the parcel-query service, as the window "物流查询需验证码" (or the CLI's prompt) uses it:
// a token and its picture, then the typed text checked together with that token. The typed text and the
// token are URL-encoded wherever they go into an address.
//
//   TrackingCaptchaLoad load = TrackingCaptcha::LoadTrackingCaptcha(tracker.CallbackName());
//   show(load.picture) ... TrackingCaptchaCheck check = TrackingCaptcha::SubmitTrackingCaptcha(cb, typed, load.token);
//   check.outcome == Accepted: close the window; Refused: show check.message and keep it open.
#include <stop_token>
#include <string>

namespace shangque {

struct TrackingCaptchaLoad {
    bool ok = false;
    std::string token;
    std::string picture; // image file bytes
    std::string message; // why it failed
};

struct TrackingCaptchaCheck {
    enum class Outcome { Accepted, Refused, Failed };
    Outcome outcome = Outcome::Failed;
    std::string message; // the service's message when refused, the reason when failed
};

class TrackingCaptcha {
public:
    static constexpr const char* kLoadFailedMessage = "验证码图片获取失败，请点击图片重试";
    static constexpr const char* kCheckFailedMessage = "验证码提交失败，请重试";

    // A new token and its picture.
    static TrackingCaptchaLoad LoadTrackingCaptcha(const std::string& callback, std::stop_token stop = {});
    // Checks the typed text against the token. Refused when the service answers "校验失败，请重新输入" or
    // "请输入验证码"; Failed when no answer arrived.
    static TrackingCaptchaCheck SubmitTrackingCaptcha(const std::string& callback, const std::string& typed,
                                                      const std::string& token, std::stop_token stop = {});

    static std::string TokenUrl(const std::string& callback);
    static std::string PictureUrl(const std::string& token);
    static std::string CheckUrl(const std::string& callback, const std::string& typed, const std::string& token);
    // Percent-encoding of a query value: letters, digits and "-._~" stay, every other byte is escaped.
    static std::string QueryValue(const std::string& text);
};

} // namespace shangque
