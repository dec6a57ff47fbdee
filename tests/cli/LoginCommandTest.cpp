// shangque-cli login and whoami as a child process against the simulator's merchant backend.
#include "CliSimTest.h"
#include "SimMerchant.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace shangque::test {
namespace {

// Talks only to the simulated merchant host and points every run at one cookies file in the test's
// directory.
class LoginCommandTest : public CliSimTest {
protected:
    std::vector<std::string> SimHostKeys() const override { return {"merchant"}; }

    // Puts the cookies option before the command; input is fed to the child's standard input.
    CliRun Run(std::vector<std::string> args, const std::string& input = {})
    {
        args.insert(args.begin(), {"--cookies-file", Cookies()});
        return CliSimTest::Run(args, input);
    }
    std::string Cookies() const { return (dir / "cookies").string(); }
};

TEST_F(LoginCommandTest, LoginKeepsTheCookiesOwnerOnlyAndWhoamiReadsThem)
{
    const std::string picture = (dir / "captcha.bmp").string();
    // Standard input carries the password, then the captcha text, one per line. The captcha
    // picture is written to the path given.
    const CliRun login = Run({"login", "--account", "demo", "--captcha-file", picture}, "demo-pass\n2468\n");
    ASSERT_EQ(login.exitCode, 0) << login.err;
    EXPECT_EQ(login.out, "mall_id\tmall_name\n445566\t商鹊演示店\n");
    EXPECT_NE(login.err.find("captcha picture: " + picture), std::string::npos) << login.err;
    EXPECT_NE(login.err.find("登录成功"), std::string::npos) << login.err;
    // "BM" is the bitmap file signature, so a real picture was saved.
    EXPECT_EQ(ReadFileBytes(picture).substr(0, 2), "BM");

    struct stat info {};
    ASSERT_EQ(::stat(Cookies().c_str(), &info), 0);
    // Only the owner's read and write bits may be set on the saved cookies file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(ReadFileBytes(Cookies()).find("PASS_ID=sim-session-"), std::string::npos);

    // whoami reads the session from the saved file and prints the same mall in both output
    // formats.
    for (const char* format : {"tsv", "json"}) {
        const CliRun who = Run({"--format", format, "whoami"});
        EXPECT_EQ(who.exitCode, 0) << who.err;
        EXPECT_EQ(who.out, std::string(format) == "tsv" ? "mall_id\tmall_name\n445566\t商鹊演示店\n"
                                                        : "{\"mall_id\":\"445566\",\"mall_name\":\"商鹊演示店\"}\n");
    }
}

TEST_F(LoginCommandTest, RefusedLoginsAndUsageErrors)
{
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int code;
        const char* err; // a part of standard error
    };
    // A wrong captcha or password is a refused login (1). Missing captcha text, a missing account
    // or a stray argument is a usage error (2).
    const Case cases[] = {
        {{"login", "--account", "demo"}, "demo-pass\n1111\n", 1, "验证码错误"},
        {{"login", "--account", "demo"}, "nope\n2468\n", 1, "账号或密码错误"},
        {{"login", "--account", "demo"}, "demo-pass\n", 2, "no captcha text"},
        {{"login"}, "demo-pass\n2468\n", 2, "--account"},
        {{"whoami", "extra"}, "", 2, "no arguments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        const CliRun run = Run(c.args, c.input);
        EXPECT_EQ(run.exitCode, c.code);
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        // No case may leave a cookies file behind, refused logins included.
        EXPECT_FALSE(std::filesystem::exists(Cookies()));
    }
    // Bypasses the fixture's Run, so no cookies option is given and login refuses to start.
    const CliRun noFile = RunCliProcess({"--host", "merchant=" + sim().BaseUrl(), "login", "--account", "demo"},
                                        "demo-pass\n2468\n");
    EXPECT_EQ(noFile.exitCode, 2);
    EXPECT_NE(noFile.err.find("--cookies-file"), std::string::npos) << noFile.err;
}

TEST_F(LoginCommandTest, WhoamiWithoutAValidLoginSaysNotLoggedIn)
{
    struct Case {
        const char* file; // contents of the cookies file; null: no file
        const char* err;
    };
    // An absent file, an empty file and an expired session all count as not logged in.
    const Case cases[] = {
        {nullptr, "not logged in"},
        {"\n", "not logged in"},
        {"PASS_ID=gone\n", "not logged in: 会话已过期"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        if (c.file)
            WriteFileBytes(Cookies(), c.file);
        const CliRun run = Run({"whoami"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
        if (c.file) {
            // whoami leaves an existing cookies file byte for byte as it was, even when the
            // session has expired.
            EXPECT_EQ(ReadFileBytes(Cookies()), c.file);
        }
    }
}

} // namespace
} // namespace shangque::test
