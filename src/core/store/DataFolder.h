#pragma once
// Where the program keeps its files. By default the folder "data" beside the program file; the --data-dir
// option of the app and the CLI moves every file there (tests and portable installs use it).
//
//   DataFolder::Set(dir);                         // once, at start, before any file is opened
//   auto ini = DataFolder::File("setsoft.ini");   // <data folder>/setsoft.ini
//   auto db = DataFolder::WorkingDataPath("data.db");  // <current folder>/data/data.db, or the override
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
    // The data folder: the override, or ProgramDir()/"data".
    static std::filesystem::path Path();
    // A file in the data folder.
    static std::filesystem::path File(const std::string& name);
    // A file of the current folder's "data" (data.db, idjl); with an override the override folder.
    static std::filesystem::path WorkingDataPath(const std::string& name);

    // Creates Path() with any missing parents. False when it cannot be created.
    static bool EnsureExists();
    // Creates the folder that holds `file` with any missing parents. False when it cannot be created.
    static bool EnsureParentOf(const std::filesystem::path& file);
};

} // namespace shangque
