/*
 * Decides where data files live: a process-wide override set by Set comes first; otherwise a
 * "data" folder beside the executable when it exists, then XDG_DATA_HOME/shangque, then
 * ~/.local/share/shangque, then the program folder's "data". The override lives in function-local
 * statics and is read and written only under one mutex. WorkingDataPath differs from File only
 * when the folder beside the program was chosen, taking the current folder's "data" instead.
 * EnsureExists and EnsureParentOf create folders and report whether a directory is there
 * afterwards.
 */
#include "store/DataFolder.h"

#include <cstdlib>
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
    // On failure this falls back to "." , a relative path.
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
        // If absolute() fails the path stays as given; lexically_normal then folds "x/../data"
        // under /home/u into /home/u/data.
        if (ec)
            absolute = path;
        absolute = absolute.lexically_normal();
    }
    std::lock_guard lock(OverrideMutex());
    // An empty path clears the override, so Path() returns to the default.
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
    // The link under /proc names the running executable; without it the current folder stands in
    // for the program folder.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty())
        return CurrentFolder();
    return exe.parent_path();
}

fs::path DataFolder::UserDataPath()
{
    // With an empty program folder and no folder beside it, this returns an empty path when
    // neither variable is absolute.
    return ChooseDefault({}, false, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

fs::path DataFolder::ChooseDefault(const fs::path& programDir, bool besideExists, const char* xdgDataHome,
                                   const char* home)
{
    if (besideExists)
        return programDir / "data";
    // a relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say
    if (xdgDataHome && fs::path(xdgDataHome).is_absolute())
        return (fs::path(xdgDataHome) / "shangque").lexically_normal();
    if (home && fs::path(home).is_absolute())
        return (fs::path(home) / ".local" / "share" / "shangque").lexically_normal();
    return programDir.empty() ? fs::path{} : programDir / "data";
}

namespace {

// Path() without the override; whether the data folder is the one beside the program.
fs::path DefaultPath(bool* beside = nullptr)
{
    const fs::path program = DataFolder::ProgramDir();
    std::error_code ec;
    const bool exists = fs::is_directory(program / "data", ec);
    const fs::path chosen
        = DataFolder::ChooseDefault(program, exists, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    // True also when ChooseDefault's last fallback picked program/"data" although that folder does
    // not exist.
    if (beside)
        *beside = chosen == program / "data";
    return chosen;
}

} // namespace

fs::path DataFolder::Path()
{
    {
        std::lock_guard lock(OverrideMutex());
        if (!OverridePath().empty())
            return OverridePath();
    }
    return DefaultPath();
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
    bool beside = false;
    const fs::path folder = DefaultPath(&beside);
    // Only a chosen folder beside the program is swapped for the current folder's "data".
    return beside ? CurrentFolder() / "data" / name : folder / name;
}

bool DataFolder::EnsureExists()
{
    std::error_code ec;
    const fs::path folder = Path();
    fs::create_directories(folder, ec);
    // Errors of create_directories are ignored: a folder that already exists counts as success,
    // and the answer is whether a directory is there now.
    return fs::is_directory(folder, ec);
}

bool DataFolder::EnsureParentOf(const fs::path& file)
{
    const fs::path folder = file.parent_path();
    // A bare file name has no parent folder to create.
    if (folder.empty())
        return true;
    std::error_code ec;
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec);
}

} // namespace shangque
