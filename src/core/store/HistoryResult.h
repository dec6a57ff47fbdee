#pragma once
// The outcome of one operation on a rank history: whether it worked, the messages the user is shown
// (in the words of the window; the app puts each into a message box, the CLI writes each to stderr) and
// a technical detail for the CLI and for tests (the database's own reason). Never shown in a box.
#include <string>
#include <vector>

namespace shangque {

struct HistoryResult {
    bool ok = false;
    std::vector<std::string> messages;
    std::string detail;
    bool foreign = false; // the file is not a history this program can read (left untouched)
};

} // namespace shangque
