#pragma once
// The outside parcel-query service in the simulator (no login; JSONP answers named by the "cb" parameter;
// the secure routes also answer under a 24-character path segment, as the real service's addresses have):
//   GET [/SEGMENT]/pae/channel/data/asyncqury?cb=&appid=4001&com=&nu=     a tracking query
//   GET [/SEGMENT]/pae/channel/data/asyncqury?cb=&appid=4001&com=_auto&vcode=&token=   the captcha check
//   GET [/SEGMENT]/pae/component/api/spam?fun=getcode&caller=ae&cb=      a captcha token (it needs URL-encoding)
//   GET /index.php?service=Captcha&pid=aladdin_aelove&method=genimage&codestr=TOKEN   its picture (BMP)
// Tracking numbers decide the answer by their last digit: 0 unknown to the service, 1 a single record,
// 2 to 9 three records, the latest "已签收" for 2 and 6 and "派送成功" for 4. A number starting with 9999
// gets the captcha demand until a check is accepted (the captcha text is kCaptchaText).
#include <mutex>
#include <set>
#include <string>

namespace shangque {

class PlatformSim;

class SimParcel {
public:
    static constexpr const char* kCaptchaText = "7429";

    static SimParcel& Of(PlatformSim& sim);

    // Back to a locked service with no tokens handed out.
    void Reset();
    // Every tracking query demands the captcha, accepted check or not.
    void SetAlwaysDemand(bool always);

    // The handlers' side.
    std::string NewToken();
    bool KnowsToken(const std::string& token) const;
    bool DemandsCaptcha(const std::string& number) const;
    void Unlock();
    int AcceptedChecks() const;

private:
    mutable std::mutex m_mutex;
    std::set<std::string> m_tokens;
    bool m_unlocked = false;
    bool m_always = false;
    int m_counter = 0;
    int m_accepted = 0;
};

void RegisterParcelRoutes(PlatformSim& sim);

} // namespace shangque
