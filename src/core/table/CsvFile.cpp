/*
 * Builds spreadsheet CSV text and reads it back. Line renders one row by passing each cell through
 * CsvCell; CsvText puts the byte-order mark and the header line in front of the rows; WriteCsvFile
 * hands that text to ReplaceFileContents with the mode from ExportFileMode. ReadCsvText runs a
 * small state machine whose quoted flag decides whether commas and line breaks end a cell.
 */
#include "table/CsvFile.h"

#include "util/AtomicFile.h"

namespace shangque {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Every line, the last included, ends in CR LF; an empty row gives a bare "\r\n".
std::string Line(const CsvRow& row)
{
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0)
            line += ',';
        line += CsvCell(row[i]);
    }
    return line + "\r\n";
}

} // namespace

std::string CsvCell(const std::string& cell)
{
    // A cell with no comma, quote, CR or LF passes unchanged; a"b holds a quote and so becomes
    // "a""b".
    if (cell.find_first_of(",\"\r\n") == std::string::npos)
        return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string CsvText(const CsvRow& header, const std::vector<CsvRow>& rows)
{
    std::string text(kBom);
    text += Line(header);
    for (const CsvRow& row : rows)
        text += Line(row);
    return text;
}

bool WriteCsvFile(
    const std::filesystem::path& file, const CsvRow& header, const std::vector<CsvRow>& rows, std::string* error)
{
    return ReplaceFileContents(file, CsvText(header, rows), ExportFileMode(file), error);
}

std::vector<CsvRow> ReadCsvText(std::string_view text)
{
    if (text.substr(0, kBom.size()) == kBom)
        text.remove_prefix(kBom.size());
    std::vector<CsvRow> rows;
    CsvRow row;
    std::string cell;
    bool quoted = false;
    // Set by any unquoted character, the opening quote included, so the text "" with no line break
    // still yields one row holding one empty cell.
    bool any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote and a single one closes the
            // quotes; later characters still join the same cell, so "ab"c reads as abc.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
            continue;
        }
        any = true;
        if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(cell));
            cell.clear();
        } else if (c == '\r' || c == '\n') {
            // CR LF counts as one break; a lone CR or a lone LF also ends the row.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            row.push_back(std::move(cell));
            cell.clear();
            rows.push_back(std::move(row));
            row.clear();
            any = false;
        } else {
            cell += c;
        }
    }
    // A last line with no line break still becomes a row, while text ending in a break adds no
    // empty row; empty text gives no rows.
    if (any || !cell.empty() || !row.empty()) {
        row.push_back(std::move(cell));
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace shangque
