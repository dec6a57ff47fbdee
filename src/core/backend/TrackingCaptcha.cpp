/*
 * Fetches a captcha token and its picture from the parcel-query service, and later sends the typed
 * text back with that token; the same callback name goes into the token request and the check.
 * Both requests go through GetText, which turns a failed fetch into a fixed failure message, and
 * both answers are read by cutting text between markers, not by parsing JSON.
 */
#include "backend/TrackingCaptcha.h"

#include "util/Encoding.h"
#include "util/Text.h"
#include "web/Hosts.h"
#include "web/HttpClient.h"

#include <cctype>

namespace shangque {

namespace {

// Answer text of a GET through FetchText, escapes resolved; false when no usable answer arrived.
bool GetText(const std::string& url, std::string& text, std::stop_token stop)
{
    HttpRequest request;
    request.url = url;
    request.stop = stop;
    const std::string body = HttpClient::FetchText(request);
    if (!request.error.ok())
        return false;
    text = UnescapeUnicode(body);
    return true;
}

} // namespace

std::string TrackingCaptcha::QueryValue(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Works on bytes, so a multi-byte character becomes several escapes: a space gives "%20" and
    // "中" gives "%E4%B8%AD".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string TrackingCaptcha::TokenUrl(const std::string& callback)
{
    return Hosts::Get("parcel_secure") + "/pae/component/api/spam?fun=getcode&caller=ae&cb=" + QueryValue(callback);
}

std::string TrackingCaptcha::PictureUrl(const std::string& token)
{
    return Hosts::Get("parcel_captcha") + "/index.php?service=Captcha&pid=aladdin_aelove&method=genimage&codestr="
        + QueryValue(token);
}

std::string TrackingCaptcha::CheckUrl(const std::string& callback, const std::string& typed, const std::string& token)
{
    return Hosts::Get("parcel_secure") + "/pae/channel/data/asyncqury?cb=" + QueryValue(callback)
        + "&appid=4001&com=_auto&vcode=" + QueryValue(typed) + "&token=" + QueryValue(token);
}

TrackingCaptchaLoad TrackingCaptcha::LoadTrackingCaptcha(const std::string& callback, std::stop_token stop)
{
    TrackingCaptchaLoad load;
    std::string text;
    if (!GetText(TokenUrl(callback), text, stop)) {
        load.message = kLoadFailedMessage;
        return load;
    }
    // The token is the text after "code":" up to the next quote; an answer without one counts as a
    // load failure.
    load.token = TextBetween(text, R"("code":")", "\"");
    if (load.token.empty()) {
        load.message = kLoadFailedMessage;
        return load;
    }
    HttpRequest request;
    request.url = PictureUrl(load.token);
    request.method_code = 0;
    request.stop = stop;
    load.picture = HttpClient::FetchEx(request);
    // Partial bytes are dropped, so a failed load never carries a picture to show.
    if (!request.error.ok() || load.picture.empty()) {
        load.picture.clear();
        load.message = kLoadFailedMessage;
        return load;
    }
    load.ok = true;
    return load;
}

TrackingCaptchaCheck TrackingCaptcha::SubmitTrackingCaptcha(const std::string& callback, const std::string& typed,
                                                            const std::string& token, std::stop_token stop)
{
    TrackingCaptchaCheck check;
    std::string text;
    if (!GetText(CheckUrl(callback, typed, token), text, stop)) {
        check.message = kCheckFailedMessage;
        return check;
    }
    check.message = TextBetween(text, R"("msg":")", "\"");
    // Only these two messages refuse; any other text, including none found, counts as accepted,
    // and Failed stays only when no answer arrived.
    check.outcome = check.message == "校验失败，请重新输入" || check.message == "请输入验证码"
        ? TrackingCaptchaCheck::Outcome::Refused
        : TrackingCaptchaCheck::Outcome::Accepted;
    return check;
}

} // namespace shangque
