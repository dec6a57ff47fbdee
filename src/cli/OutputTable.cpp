/*
 * Writes result rows as TSV lines or as one JSON object per line, flushing after the header and
 * after each row so a reader sees results as they come. DeferredOutputTable holds the settings and
 * builds the real table, with its header, only on the first Start or AddRow.
 */
#include "OutputTable.h"

#include <nlohmann/json.hpp>
#include <ostream>

namespace shangque {

OutputTable::OutputTable(std::ostream& out, OutputFormat format, std::vector<std::string> captions)
    : m_out(out), m_format(format), m_captions(std::move(captions))
{
    // JSON has no header line, because the captions are the keys of every row.
    if (m_format == OutputFormat::Tsv) {
        for (size_t i = 0; i < m_captions.size(); ++i)
            m_out << (i ? "\t" : "") << EscapeTsvCell(m_captions[i]);
        m_out << '\n';
        m_out.flush();
    }
}

std::string OutputTable::EscapeTsvCell(const std::string& cell)
{
    std::string text;
    text.reserve(cell.size());
    for (size_t i = 0; i < cell.size(); ++i) {
        char c = cell[i];
        switch (c) {
        case '\\':
            text += "\\\\";
            break;
        case '\t':
            text += "\\t";
            break;
        case '\r':
            // The LF after a CR is skipped, so CR LF becomes a single escape; the cell a, CR, LF,
            // b is written as a, backslash, n, b.
            if (i + 1 < cell.size() && cell[i + 1] == '\n')
                ++i;
            text += "\\n";
            break;
        case '\n':
            text += "\\n";
            break;
        default:
            text += c;
        }
    }
    return text;
}

void OutputTable::AddRow(const std::vector<std::string>& cells)
{
    static const std::string empty;
    if (m_format == OutputFormat::Tsv) {
        for (size_t i = 0; i < m_captions.size(); ++i)
            m_out << (i ? "\t" : "") << EscapeTsvCell(i < cells.size() ? cells[i] : empty);
        m_out << '\n';
    } else {
        nlohmann::ordered_json row = nlohmann::ordered_json::object();
        for (size_t i = 0; i < m_captions.size(); ++i)
            row[m_captions[i]] = i < cells.size() ? cells[i] : empty;
        m_out << row.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    }
    m_out.flush();
    ++m_rows;
}

DeferredOutputTable::DeferredOutputTable(std::ostream& out, OutputFormat format, std::vector<std::string> captions)
    : m_out(out)
    , m_format(format)
    , m_captions(std::move(captions))
{
}

OutputTable& DeferredOutputTable::Start()
{
    if (!m_table)
        m_table.emplace(m_out, m_format, m_captions);
    return *m_table;
}

} // namespace shangque
