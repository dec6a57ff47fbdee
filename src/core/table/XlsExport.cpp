/*
 * Renders a ListTable as an HTML table that spreadsheet programs open as a .xls file, then stores
 * it as GBK bytes. XlsTableText builds the whole text in UTF-8 and escapes every caption and cell
 * through HtmlEscape inside AddCell. ExportListToXls converts that text to GBK and writes it with
 * ReplaceFileContents and the mode from ExportFileMode.
 */
#include "table/XlsExport.h"

#include "util/AtomicFile.h"
#include "util/GbkCodec.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace shangque {

namespace fs = std::filesystem;

namespace {

// Writes one cell per line with a four-space indent, escaping the text first.
void AddCell(std::string& out, const char* tag, const std::string& text)
{
    out += "    <";
    out += tag;
    out += '>';
    out += HtmlEscape(text);
    out += "</";
    out += tag;
    out += ">\r\n";
}

} // namespace

std::string HtmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string XlsTableText(const ListTable& table, bool with_header)
{
    const std::size_t columns = table.captions.size();
    // ExportListToXls reads the empty result as "nothing to write".
    if (columns == 0 && table.rows.empty())
        return {};
    // The declaration lets programs that do not assume the Chinese code page (LibreOffice, Excel in
    // another locale) read the GBK bytes right.
    std::string out = std::string(kXlsCharsetLine) + "\r\n<table border=\"1\">\r\n";
    if (with_header && columns > 0) {
        out += "  <tr>\r\n";
        for (const auto& caption : table.captions)
            AddCell(out, "th", caption);
        out += "  </tr>\r\n";
    }
    // Both branches of the conditional below are const std::string lvalues, so a short row is
    // padded without a temporary.
    static const std::string kEmpty;
    for (const auto& row : table.rows) {
        out += "  <tr>\r\n";
        // The caption count sets the width: cells beyond it are dropped, and with no captions each
        // row is an empty <tr>.
        for (std::size_t c = 0; c < columns; ++c)
            AddCell(out, "td", c < row.size() ? row[c] : kEmpty);
        out += "  </tr>\r\n";
    }
    out += "</table>\r\n";
    return out;
}

bool ExportListToXls(const ListTable& table, const fs::path& file, bool with_header)
{
    const std::string text = XlsTableText(table, with_header);
    if (text.empty())
        return false;
    // The whole text is converted at once, after it is built, so the declared gbk charset matches
    // every byte; any failure reason is dropped and only false is returned.
    return ReplaceFileContents(file, Utf8ToGbk(text), ExportFileMode(file));
}

} // namespace shangque
