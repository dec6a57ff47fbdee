/*
 * Saves a captcha picture's bytes to a file the user can open, and reads one answer line from a
 * stream. WriteCaptchaPicture either creates a uniquely named file in the temporary folder, with a
 * suffix chosen from the picture's leading bytes, or opens the given path. In both cases it writes
 * until every byte is out, and on failure it leaves an error message naming the path.
 */
#include "CaptchaFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <istream>
#include <unistd.h>
#include <vector>

namespace shangque {

namespace {

// The picture's file type from its first bytes, for a file name that image viewers understand.
std::string PictureSuffix(const std::string& picture)
{
    // rfind with start position 0 can only match at the beginning, so each test is a starts-with
    // check.
    if (picture.rfind("\x89PNG", 0) == 0)
        return ".png";
    if (picture.rfind("GIF8", 0) == 0)
        return ".gif";
    if (picture.rfind("\xFF\xD8", 0) == 0)
        return ".jpg";
    if (picture.rfind("BM", 0) == 0)
        return ".bmp";
    return ".img";
}

} // namespace

bool WriteCaptchaPicture(const std::string& picture, std::string& path, std::string& error)
{
    int fd = -1;
    if (path.empty()) {
        const std::string suffix = PictureSuffix(picture);
        // mkstemps replaces the six X's and leaves the suffix alone, given the suffix length, so
        // the name ends for example in "shangque-captcha-XXXXXX.png" with the X's filled in.
        std::string pattern = (std::filesystem::temp_directory_path() / "shangque-captcha-XXXXXX").string() + suffix;
        // mkstemps rewrites the name in place, so it needs a writable, NUL-terminated copy.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
        if (fd >= 0)
            path = name.data();
    } else {
        // Mode 0600 applies only when the file is created; an existing file keeps its mode and is
        // truncated.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }
    if (fd < 0) {
        error = "cannot write the captcha picture " + path + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < picture.size()) {
        const ssize_t n = ::write(fd, picture.data() + done, picture.size() - done);
        // A write cut short by a signal before any byte went out is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 counts as a failure; otherwise the loop would never advance.
        if (n <= 0) {
            error = "cannot write the captcha picture " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return true;
}

bool ReadInputLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

} // namespace shangque
