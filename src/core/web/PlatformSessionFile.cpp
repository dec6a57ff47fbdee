/*
 * Keeps a login's cookie text in a file between runs. Load reads the whole file, trims blanks,
 * keeps only its first line and accepts it only if it holds an '='. Save writes the trimmed text
 * plus one line break through ReplaceFileContents with mode 0600. Both refuse an empty path with a
 * user-facing message, and Load assigns `cookies` only on success.
 */
#include "web/PlatformSessionFile.h"

#include "util/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace shangque {

namespace {

std::string Trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    // Cuts from the first to the last non-blank: "  a=1 \n" gives first 2 and last 4, so substr(2,
    // 3) is "a=1".
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

bool PlatformSessionFile::Load(const std::string& path, std::string& cookies, std::string& error)
{
    if (path.empty()) {
        error = "no cookies file given (--cookies-file FILE)";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "not logged in: cannot read the cookies file " + path + " (run login first)";
        return false;
    }
    std::ostringstream buffer;
    buffer << file.rdbuf();
    std::string text = Trimmed(buffer.str());
    // Only the first line counts: the file is one cookie text.
    if (const auto eol = text.find_first_of("\r\n"); eol != std::string::npos)
        text = Trimmed(text.substr(0, eol));
    // A first line without '=' cannot be a cookie pair, so an empty or blank-only file is refused
    // here too.
    if (text.find('=') == std::string::npos) {
        error = "not logged in: the cookies file " + path + " holds no cookie (run login first)";
        return false;
    }
    cookies = text;
    return true;
}

bool PlatformSessionFile::Save(const std::string& path, const std::string& cookies, std::string& error)
{
    if (path.empty()) {
        error = "no cookies file given (--cookies-file FILE)";
        return false;
    }
    std::string reason;
    if (!ReplaceFileContents(path, Trimmed(cookies) + "\n", 0600, &reason)) {
        error = "cannot write the cookies file " + path + ": " + reason;
        return false;
    }
    return true;
}

} // namespace shangque
