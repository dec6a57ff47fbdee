#pragma once
// The cookies file of shangque-cli (--cookies-file): the merchant cookie text of a login, kept between
// runs so that `login` once serves every later merchant command. The file holds the cookie text alone,
// one line, exactly as a Cookie header carries it, so a text copied from a browser works too.
// Written owner-only (0600) through a temporary file renamed over the old one; never printed.
//
//   std::string cookies, error;
//   if (!PlatformSessionFile::Load(path, cookies, error)) { report(error); return 1; }
//   ... session.SetCookieText(cookies); ...
//   PlatformSessionFile::Save(path, session.CookieText(), error);
#include <string>

namespace shangque {

class PlatformSessionFile {
public:
    // Reads the cookie text (surrounding blanks and line breaks dropped). False with a message for the
    // user when the file is missing, unreadable or holds no cookie.
    static bool Load(const std::string& path, std::string& cookies, std::string& error);

    // Replaces the file with `cookies` and a final line break, owner-only. False with a message when
    // the folder is missing or not writable; the old file is then left as it was.
    static bool Save(const std::string& path, const std::string& cookies, std::string& error);
};

} // namespace shangque
