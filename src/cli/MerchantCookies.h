#pragma once
// The merchant login of a backend command: the cookie text of --cookies-file in a PlatformSession for the
// engines, written back (owner-only) when an answer renewed some cookies.
//
//   MerchantCookies login;
//   if (!login.Load(ctx)) return 1;
//   ... engine(login.session()) ...
//   login.SaveIfRenewed(ctx);
#include "web/PlatformSession.h"

#include <string>

namespace shangque {

class CliContext;

class MerchantCookies {
public:
    // False with a message when no cookies file was given or it holds no cookie.
    bool Load(const CliContext& ctx);
    // Reads the shop id and name of the login (needed where a path carries the shop id). False with a
    // message when the login is not valid.
    bool ReadShop(const CliContext& ctx);
    PlatformSession& session() { return m_session; }
    void SaveIfRenewed(const CliContext& ctx);

private:
    PlatformSession m_session;
    std::string m_loaded;
};

} // namespace shangque
