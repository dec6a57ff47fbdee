#include "store/DataFolder.h"

#include <mutex>

namespace shangque {

namespace fs = std::filesystem;

namespace {

std::mutex& OverrideMutex()
{
    static std::mutex mutex;
    return mutex;
}

fs::path& OverridePath()
{
    static fs::path path;
    return path;
}

fs::path CurrentFolder()
{
    std::error_code ec;
    fs::path current = fs::current_path(ec);
    return ec ? fs::path(".") : current;
}

} // namespace

void DataFolder::Set(const fs::path& path)
{
    fs::path absolute;
    if (!path.empty()) {
        // Made absolute now, so that a later change of the current folder does not move the data.
        std::error_code ec;
        absolute = fs::absolute(path, ec);
        if (ec)
            absolute = path;
        absolute = absolute.lexically_normal();
    }
    std::lock_guard lock(OverrideMutex());
    OverridePath() = absolute;
}

bool DataFolder::IsOverridden()
{
    std::lock_guard lock(OverrideMutex());
    return !OverridePath().empty();
}

fs::path DataFolder::ProgramDir()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        return CurrentFolder();
    return exe.parent_path();
}

fs::path DataFolder::Path()
{
    {
        std::lock_guard lock(OverrideMutex());
        if (!OverridePath().empty())
            return OverridePath();
    }
    return ProgramDir() / "data";
}

fs::path DataFolder::File(const std::string& name)
{
    return Path() / name;
}

fs::path DataFolder::WorkingDataPath(const std::string& name)
{
    {
        std::lock_guard lock(OverrideMutex());
        if (!OverridePath().empty())
            return OverridePath() / name;
    }
    return CurrentFolder() / "data" / name;
}

bool DataFolder::EnsureExists()
{
    std::error_code ec;
    const fs::path folder = Path();
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec);
}

bool DataFolder::EnsureParentOf(const fs::path& file)
{
    const fs::path folder = file.parent_path();
    if (folder.empty())
        return true;
    std::error_code ec;
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec);
}

} // namespace shangque
