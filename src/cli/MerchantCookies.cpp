#include "MerchantCookies.h"

#include "CliContext.h"
#include "web/PlatformSessionFile.h"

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
        return false;
    }
    return true;
}

bool MerchantCookies::ReadFile(const CliContext& ctx, std::string& error)
{
    if (ctx.options().cookies_file.empty()) {
        error = "this command needs the cookie text of a logged-in shop: give --cookies-file FILE";
        return false;
    }
    if (!PlatformSessionFile::Load(ctx.options().cookies_file, m_loaded, error))
        return false;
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
