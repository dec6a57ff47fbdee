#pragma once
// Clipboard text of grid cells: the caller passes the selected rows (header row left out, a picture cell as
// ""); cells are joined by a tab, rows by CR LF, with no line break after the last row.
//
//   clipboard->setText(QString::fromStdString(GridCopyText(rows)));
#include <string>
#include <vector>

namespace shangque {

std::string GridCopyText(const std::vector<std::vector<std::string>>& selectedRows);

} // namespace shangque
