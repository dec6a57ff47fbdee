#include "web/PlatformSessionFile.h"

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
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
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
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write the cookies file " + path + ": " + std::strerror(errno);
        return false;
    }
    // The mode of open() is filtered by the umask; owner-only is what we want whatever it is.
    ::fchmod(fd, 0600);
    const bool written = WriteAll(fd, Trimmed(cookies) + "\n") && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot write the cookies file " + path + ": " + std::strerror(written ? errno : savedErrno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace shangque
