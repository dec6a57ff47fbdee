#pragma once
// Writes a command's result list to standard output as rows arrive, in the format of --format:
//  - tsv: a header line of the captions, then one line per row; inside a cell a tab is written "\t",
//    a line break (CR LF, LF or CR) "\n", and a backslash "\\", so every cell can be read back exactly;
//  - json: one JSON object per line, its keys the captions in order (invalid UTF-8 is replaced).
// Usage: OutputTable table(ctx.out(), ctx.format(), {"关键词", "排名"}); table.AddRow({"女鞋", "3"});
// A row shorter than the captions is padded with empty cells; extra cells are dropped.
#include "CliOptions.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace shangque {

class OutputTable {
public:
    OutputTable(std::ostream& out, OutputFormat format, std::vector<std::string> captions);

    void AddRow(const std::vector<std::string>& cells);
    size_t rowCount() const { return m_rows; }

    // The TSV form of one cell.
    static std::string EscapeTsvCell(const std::string& cell);

private:
    std::ostream& m_out;
    OutputFormat m_format;
    std::vector<std::string> m_captions;
    size_t m_rows = 0;
};

// An OutputTable whose header waits for the first row or for Start(), so that a run that fails before it has
// a result prints no table (the watch commands).
class DeferredOutputTable {
public:
    DeferredOutputTable(std::ostream& out, OutputFormat format, std::vector<std::string> captions);

    void AddRow(const std::vector<std::string>& cells) { Start().AddRow(cells); }
    // The table, its header written now unless it was already.
    OutputTable& Start();

private:
    std::ostream& m_out;
    OutputFormat m_format;
    std::vector<std::string> m_captions;
    std::optional<OutputTable> m_table;
};

} // namespace shangque
