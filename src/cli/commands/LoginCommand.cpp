// shangque-cli login and whoami: the merchant-backend login with account, password and picture captcha,
// kept in the --cookies-file for the later merchant commands, and the shop that file is logged in to.
#include "CaptchaFile.h"
#include "CliArgs.h"
#include "CommandRegistry.h"
#include "OutputTable.h"
#include "web/PlatformSession.h"
#include "web/PlatformSessionFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <istream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

using shangque::CliContext;

// Column captions shared by login and whoami, which both print the shop as one row.
const std::vector<std::string> kShopCaptions{"mall_id", "mall_name"};

// Keeps a typed password off the screen while it is read from a terminal.
class EchoOff {
public:
    // Echo is switched off only when asked for, when standard input is a terminal and when its
    // settings could be read. m_active is set only if the change was applied, so the destructor
    // restores only what it changed.
    explicit EchoOff(bool active)
    {
        if (active && ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &m_saved) == 0) {
            termios quiet = m_saved;
            // Only the ECHO bit is cleared. Line editing and every other flag of the saved
            // settings stay as they were.
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            m_active = ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
        }
    }
    ~EchoOff()
    {
        if (m_active)
            ::tcsetattr(STDIN_FILENO, TCSANOW, &m_saved);
    }
    // Copying is deleted so that one saved state is restored by exactly one destructor.
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios m_saved{};
    bool m_active = false;
};

// Forwards the session's messages to standard error.
class MessageToStderr : public shangque::SessionListener {
public:
    explicit MessageToStderr(const CliContext& ctx) : m_ctx(ctx) {}
    // Empty session messages are dropped so that standard error gets no blank lines.
    void OnMessage(const std::string& text) override
    {
        if (!text.empty())
            m_ctx.Message(text);
    }

private:
    const CliContext& m_ctx;
};

} // namespace

SHANGQUE_CLI_COMMAND(RunLogin, "login", "log in to the merchant backend; keeps the cookies in --cookies-file",
                     "login --account NAME [--captcha-file FILE]   (password, then the captcha text, on stdin)")
{
    shangque::CliArgs a;
    std::string error;
    if (!a.Parse(args, {"--account", "--captcha-file"}, {}, error))
        return ctx.UsageError(error);
    if (!a.positional().empty())
        return ctx.UsageError("unexpected argument " + a.positional().front());
    const std::string account = a.Value("--account");
    if (account.empty())
        return ctx.UsageError("give the shop account with --account NAME");
    // Both the account and the cookies file are checked before any network call, so a missing one
    // fails with a usage error and nothing is sent.
    const std::string cookiesFile = ctx.options().cookies_file;
    if (cookiesFile.empty())
        return ctx.UsageError("give --cookies-file FILE: the login's cookies are kept there");

    shangque::PlatformSession session;
    MessageToStderr messages(ctx);
    // The listener is added before the captcha and login calls so that the reasons they report
    // reach standard error.
    session.AddListener(&messages);

    // The captcha is fetched and written out before the password is asked for, so the picture is
    // there to read when the captcha text is requested.
    const shangque::CaptchaResult captcha = session.LoadCaptcha();
    if (!captcha.ok) {
        ctx.Message(captcha.message);
        return 1;
    }
    std::string picturePath = a.Value("--captcha-file");
    if (!shangque::WriteCaptchaPicture(captcha.picture, picturePath, error)) {
        ctx.Message(error);
        return 1;
    }
    ctx.Message("captcha picture: " + picturePath);

    std::string password;
    std::string code;
    ctx.Message("password:");
    bool gotPassword = false;
    {
        // Echo is turned off only when reading the real std::cin. The block ends before the
        // captcha prompt, so the captcha text is typed with echo back on.
        EchoOff quiet(&ctx.in() == &std::cin);
        gotPassword = shangque::ReadInputLine(ctx.in(), password);
    }
    // A missing password or captcha line exits 2, the usage-style code, without trying to log in.
    if (!gotPassword) {
        ctx.Message("no password on standard input");
        return 2;
    }
    ctx.Message("captcha text:");
    if (!shangque::ReadInputLine(ctx.in(), code)) {
        ctx.Message("no captcha text on standard input");
        return 2;
    }

    const shangque::SessionResult result = session.PasswordLogin(account, password, code);
    if (!result.ok)
        return 1; // the reason went to standard error
    // The cookies file is written only after a successful login, and the shop is printed only
    // after it was saved. A save failure exits 1 and prints no shop.
    if (!shangque::PlatformSessionFile::Save(cookiesFile, session.CookieText(), error)) {
        ctx.Message(error);
        return 1;
    }
    shangque::OutputTable table(ctx.out(), ctx.format(), kShopCaptions);
    table.AddRow({session.MallId(), session.MallName()});
    return 0;
}

SHANGQUE_CLI_COMMAND(RunWhoami, "whoami", "the shop that the --cookies-file is logged in to", "whoami")
{
    if (!args.empty())
        return ctx.UsageError("whoami takes no arguments");
    std::string cookies;
    std::string error;
    // whoami needs a readable cookies file. A load failure is reported and exits 1 without
    // contacting the backend.
    if (!shangque::PlatformSessionFile::Load(ctx.options().cookies_file, cookies, error)) {
        ctx.Message(error);
        return 1;
    }
    shangque::PlatformSession session;
    session.StoreCookieText(cookies);
    // Reading the shop with the stored cookies is what shows that the login still holds. A refusal
    // is reported as "not logged in" with the reason.
    const shangque::SessionResult result = session.ReadShop();
    if (!result.ok) {
        ctx.Message("not logged in: " + result.message);
        return 1;
    }
    // The answer may have renewed some cookies; keep them for the next command.
    if (session.CookieText() != cookies)
        shangque::PlatformSessionFile::Save(ctx.options().cookies_file, session.CookieText(), error);
    // The shop printed here is the one the backend named in this answer, not a value kept in the
    // file.
    shangque::OutputTable table(ctx.out(), ctx.format(), kShopCaptions);
    table.AddRow({session.MallId(), session.MallName()});
    return 0;
}
