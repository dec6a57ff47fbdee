#include "web/PlatformRefusal.h"

#include <gtest/gtest.h>

using shangque::ReadPlatformRefusal;
using shangque::UnreadableAnswerMessage;

TEST(PlatformRefusal, EachAnswerGetsItsMessage)
{
    struct Case {
        int status;
        const char* body;
        const char* message;
        bool verification;
        bool expired;
    };
    const Case cases[] = {
        { 200, R"({"success":false,"error_code":54001,"error_msg":"请输入验证码","verify_auth_token":"t"})",
            "平台拒绝：请输入验证码", true, false },
        { 200, R"({"success":false,"errorCode":40001,"errorMsg":"会话已过期"})", "平台拒绝：会话已过期", false, true },
        { 200, "<html><body>访问太频繁，请稍后再试</body></html>", "平台要求验证", true, false },
        { 500, R"({"errorMsg":null})", "服务器返回错误 500", false, false },
        { 200, "\x01\xfe garbage", "平台返回了无法识别的内容", false, false },
        { 502, "<html>var needRetry=true;</html>", "服务器返回错误 502", false, false },
        { 200, R"({"success":false,"message":"计划不存在"})", "平台拒绝：计划不存在", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(UnreadableAnswerMessage(c.status, c.body), c.message);
        const auto refusal = ReadPlatformRefusal(c.body);
        EXPECT_EQ(refusal && refusal->verification, c.verification);
        EXPECT_EQ(refusal && refusal->expired_login, c.expired);
    }
}

TEST(PlatformRefusal, AnOrdinaryAnswerIsNoRefusal)
{
    EXPECT_FALSE(ReadPlatformRefusal(R"({"success":true,"result":{"list":[]}})"));
    EXPECT_FALSE(ReadPlatformRefusal(R"({"goods_list":[{"goods_id":1,"goods_name":"验证码锁"}]})"));
}
