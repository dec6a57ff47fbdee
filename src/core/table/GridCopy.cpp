/*
 * Tabs join the cells and CR LF joins the rows; an empty selection gives "" and an empty row gives
 * an empty line.
 */
#include "table/GridCopy.h"

namespace shangque {

std::string GridCopyText(const std::vector<std::vector<std::string>>& selectedRows)
{
    std::string out;
    for (std::size_t r = 0; r < selectedRows.size(); ++r) {
        if (r > 0)
            out += "\r\n";
        const auto& row = selectedRows[r];
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += '\t';
            out += row[c];
        }
    }
    return out;
}

} // namespace shangque
