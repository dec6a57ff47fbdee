/*
 * Replaces a file's contents by writing to a temporary file beside it, flushing it to disk and
 * renaming it over the target. ExportFileMode chooses the permissions that export callers pass in.
 */
#include "util/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shangque {

namespace {

// Loops over partial writes and retries on EINTR; an error or a zero-byte write gives false.
bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool ReplaceFileContents(const std::filesystem::path& file, const std::string& bytes, mode_t mode, std::string* error)
{
    std::filesystem::path temp = file;
    // A name such as "a.csv.tmp1234" keeps the rename inside one directory; a leftover file of
    // that name is removed first, because O_EXCL would fail on it.
    temp += ".tmp" + std::to_string(::getpid());
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        if (error)
            *error = std::strerror(errno);
        return false;
    }
    // The umask may clear bits of the mode given to open; fchmod restores only owner-only modes,
    // so 0600 is exact while 0644 stays subject to the umask.
    if ((mode & 0077) == 0)
        ::fchmod(fd, mode); // owner-only files stay owner-only whatever the umask allowed
    // The fsync comes before the rename, so the renamed file already holds the bytes on disk.
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // errno is saved now, because close, rename and unlink may overwrite it.
    int savedErrno = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        if (error)
            *error = std::strerror(savedErrno);
    }
    return ok;
}

mode_t ExportFileMode(const std::filesystem::path& file)
{
    constexpr mode_t kOwnerOnly = 0600;
    struct stat existing {};
    if (::stat(file.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode))
        return kOwnerOnly;
    const mode_t bits = existing.st_mode & 0777;
    // A mode that is a subset of 0600 is kept (0400 stays 0400); any other mode becomes 0600 (0644
    // gives 0600).
    return (bits & ~kOwnerOnly) == 0 ? bits : kOwnerOnly;
}

} // namespace shangque
