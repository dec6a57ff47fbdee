#pragma once
// The merchant login of a backend command: the cookie text of --cookies-file in a PlatformSession for the
// engines, written back (owner-only) when an answer changed the cookies.
//
//   MerchantCookies login;
//   if (!login.Load(ctx)) return 1;
//   ... engine(login.session()) ...
//   login.SaveIfRenewed(ctx);
#include "web/PlatformSession.h"

#include <memory>
#include <string>

namespace shangque {

class CliContext;

class MerchantCookies {
public:
    // False with a message when no cookies file was given or it holds no cookie.
    bool Load(const CliContext& ctx);
    // The same, but every way it fails prints the tool's own `failedMessage` instead, and on a second
    // line why (CookiesFileProblem).
    bool Load(const CliContext& ctx, const std::string& failedMessage);
    // Why a cookies file gave no login: not given, missing, not readable, or holding no cookie.
    static std::string CookiesFileProblem(const std::string& path);
    // Reads the shop id and name of the login (needed where a path carries the shop id). False with a
    // message when the login is not valid.
    bool ReadShop(const CliContext& ctx);
    PlatformSession& session() { return *m_session; }
    // The same session for an engine that keeps it (the watchers).
    const std::shared_ptr<PlatformSession>& shared_session() const { return m_session; }
    // Writes the session's cookie text back when it differs from what was loaded or last written (never an
    // empty text); a failed write prints why (and the next call tries again).
    void SaveIfRenewed(const CliContext& ctx);

private:
    bool ReadFile(const CliContext& ctx, std::string& error);

    std::shared_ptr<PlatformSession> m_session = std::make_shared<PlatformSession>();
    std::string m_loaded;
};

} // namespace shangque
