#pragma once
// The merchant-backend login of the simulator:
//   GET  /captchaCode/getCaptchaCode   a captcha picture (a BMP showing the captcha text, base64 in a
//                                      data URL whose "/" are escaped "\/") and its token
//   POST /auth                         JSON {username, password, authCode, verificationCode, token}; on
//                                      success sets the session cookie PASS_ID and answers with mallId,
//                                      otherwise error_msg; every answer sets api_uid
//   GET  /userinfo                     the shop of the PASS_ID cookie, or error code 40001
//   GET  /                             a small login page for a browser login in demo runs
// The test credentials are settings of the simulator, not of the program. Tests reach the state of
// one simulator through SimMerchant::Of(sim):
//
//   SimMerchant& merchant = SimMerchant::Of(sim);
//   std::string pass = merchant.IssueSession();          // a valid PASS_ID value, as a browser login gives
//   merchant.SetUserInfoErrorCode(40001);                // /userinfo answers that error code; 0 = normal
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace shangque {

class PlatformSim;

struct SimMerchantSettings {
    std::string account = "demo";
    std::string password = "demo-pass";
    std::string captcha = "2468"; // digits, drawn into every captcha picture
    std::string mall_id = "445566";
    std::string mall_name = "商鹊演示店";
};

class SimMerchant {
public:
    static constexpr const char* kSessionCookie = "PASS_ID";

    // The state of the merchant routes of `sim` (created by RegisterMerchantRoutes).
    static SimMerchant& Of(PlatformSim& sim);

    SimMerchantSettings Settings() const;
    void SetSettings(const SimMerchantSettings& settings);

    // A new valid session cookie value.
    std::string IssueSession();
    void EndSessions();
    // /userinfo answers `code` with an error_msg for every session; 0 answers normally.
    void SetUserInfoErrorCode(int code);
    int UserInfoErrorCode() const;

    // The handlers' side.
    std::string NewCaptchaToken();
    bool KnowsToken(const std::string& token) const;
    bool KnowsSession(const std::string& value) const;

    // A BMP picture (24-bit) showing the digits of `text`.
    static std::string CaptchaPicture(const std::string& text);

private:
    mutable std::mutex m_mutex;
    SimMerchantSettings m_settings;
    std::set<std::string> m_tokens;
    std::set<std::string> m_sessions;
    int m_userInfoErrorCode = 0;
    int m_counter = 0;
};

void RegisterMerchantRoutes(PlatformSim& sim);

} // namespace shangque
