#pragma once
// Answers the platform gives instead of data when it is polled often or the login ran out, as simulator
// faults, each with the failure message a reader must report for it. Every reader runs the whole table:
// each case is a failure with this message, never an empty result.
//
//     for (const RefusalCase& refusal : RefusalCases()) {
//         sim().SetFault("/v3/goods", refusal.fault);
//         ... EXPECT_EQ(failure, refusal.message) << refusal.name;
//     }
#include "SimFault.h"

#include <string>
#include <vector>

namespace shangque::test {

struct RefusalCase {
    const char* name;
    SimFault fault;
    std::string message; // UnreadableAnswerMessage of the answer
    bool verification = false; // a watcher backs off for it
};

inline std::vector<RefusalCase> RefusalCases()
{
    auto fault = [](SimFaultKind kind, std::string body = {}) {
        SimFault f;
        f.kind = kind;
        f.body = std::move(body);
        return f;
    };
    return {
        { "captcha at 200", fault(SimFaultKind::Captcha), "平台拒绝：请输入验证码", true },
        { "too frequent at 200", fault(SimFaultKind::Captcha, R"({"error_code":10001,"error_msg":"访问太频繁，请稍后再试"})"),
            "平台拒绝：访问太频繁，请稍后再试", true },
        { "verification page at 200", fault(SimFaultKind::Captcha, "<html><body>请完成安全验证</body></html>"),
            "平台要求验证", true },
        { "expired login at 200", fault(SimFaultKind::LoginExpired), "平台拒绝：会话已过期" },
        { "errorMsg null at 500", fault(SimFaultKind::Http500, R"({"errorMsg":null})"), "服务器返回错误 500" },
        { "garbage at 200", fault(SimFaultKind::Garbage), "平台返回了无法识别的内容" },
    };
}

} // namespace shangque::test
