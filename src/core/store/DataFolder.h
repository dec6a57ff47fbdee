#pragma once
// Where the program keeps its files, the first of:
//   1. the folder given with --data-dir (app and CLI; tests use it);
//   2. the folder "data" beside the program file, when it exists: a program folder copied around with its
//      data keeps working, and so does a build folder that has one;
//   3. the user's data folder: $XDG_DATA_HOME/shangque, by default ~/.local/share/shangque (an installed
//      program, or a first start without a "data" folder beside it).
//
//   DataFolder::Set(dir);                         // once, at start, before any file is opened
//   auto ini = DataFolder::File("setsoft.ini");   // <data folder>/setsoft.ini
//   auto db = DataFolder::WorkingDataPath("data.db");  // <current folder>/data/data.db (2.), else the folder
//   DataFolder::EnsureExists();                   // create the folder (with parents) before writing
//
// Safe to call from any thread; Set is meant for start-up.
#include <filesystem>
#include <string>

namespace shangque {

class DataFolder {
public:
    // Moves every file of the system to `path`. An empty path goes back to the defaults.
    static void Set(const std::filesystem::path& path);
    // True when Set gave a folder of its own.
    static bool IsOverridden();

    // The folder of the running program file (from /proc/self/exe); the current folder when unknown.
    static std::filesystem::path ProgramDir();
    // The data folder: the override, ProgramDir()/"data" when that folder exists, else UserDataPath().
    static std::filesystem::path Path();
    // The user's data folder of the program: $XDG_DATA_HOME/shangque when that variable holds an absolute
    // path, else $HOME/.local/share/shangque; empty when neither is known.
    static std::filesystem::path UserDataPath();
    // The rule of Path() without the override, for given surroundings: programDir/"data" when
    // besideExists, else the user data folder from the two variables (either may be null), else
    // programDir/"data".
    static std::filesystem::path ChooseDefault(const std::filesystem::path& programDir, bool besideExists,
                                               const char* xdgDataHome, const char* home);
    // A file in the data folder.
    static std::filesystem::path File(const std::string& name);
    // A file of the current folder's "data" (data.db, idjl) while the data folder is the one beside the
    // program; otherwise (override, user data folder) a file of the data folder.
    static std::filesystem::path WorkingDataPath(const std::string& name);

    // Creates Path() with any missing parents. False when it cannot be created.
    static bool EnsureExists();
    // Creates the folder that holds `file` with any missing parents. False when it cannot be created.
    static bool EnsureParentOf(const std::filesystem::path& file);
};

} // namespace shangque
