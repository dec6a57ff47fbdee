#pragma once
// The text contents of a report-style list: the header captions and the rows of cell texts (UTF-8).
// The Qt list widget hands one of these to the table services (export, copy, sort) and the CLI prints one.
#include <string>
#include <vector>

namespace shangque {

struct ListTable {
    std::vector<std::string> captions;
    std::vector<std::vector<std::string>> rows;
};

} // namespace shangque
