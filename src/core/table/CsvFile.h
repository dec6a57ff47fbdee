#pragma once
// Comma-separated tables for spreadsheets: UTF-8 with a byte-order mark (so that Excel reads Chinese
// text right), CR LF line ends, and a cell quoted when it holds a comma, a quote or a line break (quotes
// doubled inside). The file is written through a temporary file and a rename, as every export is, and
// owner-only (ExportFileMode).
//
//   std::string error;
//   if (!WriteCsvFile("123.csv", {"关键词", "排名"}, rows, &error)) ...
//   auto table = ReadCsvText(text);     // the reverse, for tests and imports
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace shangque {

using CsvRow = std::vector<std::string>;

std::string CsvCell(const std::string& cell);
// The whole file: BOM, header line, one line per row.
std::string CsvText(const CsvRow& header, const std::vector<CsvRow>& rows);
bool WriteCsvFile(const std::filesystem::path& file, const CsvRow& header, const std::vector<CsvRow>& rows,
    std::string* error = nullptr);

// Reads CSV text (a leading BOM is skipped; CR LF or LF line ends; quoted cells may hold line breaks).
std::vector<CsvRow> ReadCsvText(std::string_view text);

} // namespace shangque
