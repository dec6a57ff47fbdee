#pragma once
// Export of a list to a ".xls" file that spreadsheet programs open: a charset declaration and one HTML
// table, GBK, CR LF line ends, one tag per line. Cell and caption texts are HTML-escaped (& < > "), so a cell can never add markup.
//
//   ExportListToXls(table, chosenName + ".xls", true);
//
// The file is written to a temporary file beside the target and renamed over it, so a failed export never
// leaves a cut-off file (an existing file of that name then stays as it was). Lists may hold buyers'
// personal data: the file is owner-only (0600), or keeps the stricter mode of the file it replaces.
#include "table/ListTable.h"

#include <filesystem>
#include <string>

namespace shangque {

// The first line of every export: it names the file's code page.
inline constexpr const char* kXlsCharsetLine = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">";

// False when the list has neither columns nor rows (no file is created) or when the file cannot be written.
// Each row writes one cell per caption (a missing cell is empty); with no captions rows are written empty.
bool ExportListToXls(const ListTable& table, const std::filesystem::path& file, bool with_header);

// The whole file text as written (UTF-8 before the GBK conversion); "" when there is nothing to export.
std::string XlsTableText(const ListTable& table, bool with_header);

// "&" -> "&amp;", "<" -> "&lt;", ">" -> "&gt;", "\"" -> "&quot;".
std::string HtmlEscape(const std::string& text);

} // namespace shangque
