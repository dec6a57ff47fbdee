/*
 * Loads the merchant login from --cookies-file into the shared PlatformSession and writes the
 * session's cookies back when an answer renewed them. Both Load forms go through ReadFile and
 * differ only in what they print. m_loaded is set by ReadFile and by each successful save, and it
 * is the text SaveIfRenewed compares against.
 */
#include "MerchantCookies.h"

#include "CliContext.h"
#include "web/PlatformSessionFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace shangque {

bool MerchantCookies::Load(const CliContext& ctx)
{
    std::string error;
    if (!ReadFile(ctx, error)) {
        ctx.Message(error);
        return false;
    }
    return true;
}

bool MerchantCookies::Load(const CliContext& ctx, const std::string& failedMessage)
{
    std::string error;
    if (!ReadFile(ctx, error)) {
        ctx.Message(failedMessage);
        // The reader's own error is dropped here, and CookiesFileProblem works out a reason again
        // from the path alone.
        ctx.Message(CookiesFileProblem(ctx.options().cookies_file));
        return false;
    }
    return true;
}

std::string MerchantCookies::CookiesFileProblem(const std::string& path)
{
    if (path.empty())
        return "没有指定cookies文件（--cookies-file FILE）";
    std::error_code failed;
    // When the existence check itself fails (failed is set), this falls through to the readability
    // test instead of saying the file is missing.
    if (!std::filesystem::exists(path, failed) && !failed)
        return "cookies文件不存在：" + path;
    std::ifstream file(path, std::ios::binary);
    if (!file || std::filesystem::is_directory(path, failed))
        return "cookies文件无法读取：" + path;
    // The file exists, opens and is not a folder, so the load must have found no cookie in it.
    return "cookies文件是空的（没有cookie）：" + path;
}

bool MerchantCookies::ReadFile(const CliContext& ctx, std::string& error)
{
    if (ctx.options().cookies_file.empty()) {
        error = "this command needs the cookie text of a logged-in shop: give --cookies-file FILE";
        return false;
    }
    if (!PlatformSessionFile::Load(ctx.options().cookies_file, m_loaded, error))
        return false;
    // The session receives the text only after the file has loaded.
    m_session->StoreCookieText(m_loaded);
    return true;
}

bool MerchantCookies::ReadShop(const CliContext& ctx)
{
    const SessionResult result = m_session->ReadShop();
    if (!result.ok) {
        ctx.Message("not logged in: " + result.message);
        return false;
    }
    return true;
}

void MerchantCookies::SaveIfRenewed(const CliContext& ctx)
{
    const std::string now = m_session->CookieText();
    // An answer that cleared every cookie leaves the file as it was: the login stays on disk (the next run
    // reports plainly when it no longer works) instead of being blanked by one odd answer.
    if (now == m_loaded || now.empty())
        return;
    std::string error;
    if (PlatformSessionFile::Save(ctx.options().cookies_file, now, error))
        m_loaded = now;
    else
        ctx.Message(error);
}

} // namespace shangque
