/*
 * Checks the spreadsheet export path. XlsTableText renders a ListTable as an HTML table that
 * follows a charset line, with CRLF line ends. ExportListToXls writes that text, converted to GBK,
 * to the given path; it replaces any old file and leaves nothing else in the folder. Both it and
 * WriteCsvFile must create owner-only files without loosening a stricter existing mode, and
 * failing exports return false and create nothing. An optional check reads an export back through
 * soffice, and GridCopyText must join cells with tabs and rows with CRLF.
 */
#include "table/CsvFile.h"
#include "table/GridCopy.h"
#include "table/XlsExport.h"
#include "util/GbkCodec.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace shangque {
namespace {

// The lines of an export, after its charset line.
std::string Lines(std::initializer_list<const char*> lines)
{
    // Every export begins with kXlsCharsetLine and CRLF; with no lines given, the result is just
    // that line, which the long-cell case uses as its prefix.
    std::string out = std::string(kXlsCharsetLine) + "\r\n";
    for (const char* line : lines)
        out += std::string(line) + "\r\n";
    return out;
}

TEST(XlsExportTest, TableLines)
{
    // 300 characters, to show a cell is written whole with no length limit.
    const std::string longCell(300, 'x');
    struct Case {
        const char* name;
        ListTable table;
        bool withHeader;
        std::string expected;
    };
    // The column count comes from the captions: with captions a and b, the row {1} gains an empty
    // td and {1,2,3} loses its third cell. A table with neither captions nor rows gives the empty
    // string, not an empty table.
    const Case cases[] = {
        {"header and rows", {{"序号", "关键词"}, {{"1", "女鞋"}, {"2", "男鞋"}}}, true,
         Lines({"<table border=\"1\">", "  <tr>", "    <th>序号</th>", "    <th>关键词</th>", "  </tr>", "  <tr>",
                "    <td>1</td>", "    <td>女鞋</td>", "  </tr>", "  <tr>", "    <td>2</td>", "    <td>男鞋</td>",
                "  </tr>", "</table>"})},
        {"columns and no rows: header only", {{"a"}, {}}, true,
         Lines({"<table border=\"1\">", "  <tr>", "    <th>a</th>", "  </tr>", "</table>"})},
        {"without header", {{"a"}, {{"1"}}}, false,
         Lines({"<table border=\"1\">", "  <tr>", "    <td>1</td>", "  </tr>", "</table>"})},
        {"markup in cells is escaped", {{"<b>"}, {{"a&b \"c\" <i>x</i>"}}}, true,
         Lines({"<table border=\"1\">", "  <tr>", "    <th>&lt;b&gt;</th>", "  </tr>", "  <tr>",
                "    <td>a&amp;b &quot;c&quot; &lt;i&gt;x&lt;/i&gt;</td>", "  </tr>", "</table>"})},
        {"short rows padded, long rows cut to the columns", {{"a", "b"}, {{"1"}, {"1", "2", "3"}}}, false,
         Lines({"<table border=\"1\">", "  <tr>", "    <td>1</td>", "    <td></td>", "  </tr>", "  <tr>",
                "    <td>1</td>", "    <td>2</td>", "  </tr>", "</table>"})},
        {"long cells are not cut", {{"a"}, {{longCell}}}, false,
         Lines({}) + "<table border=\"1\">\r\n  <tr>\r\n    <td>" + longCell + "</td>\r\n  </tr>\r\n</table>\r\n"},
        {"nothing at all", {}, true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XlsTableText(c.table, c.withHeader), c.expected) << c.name;
}

TEST(XlsExportTest, WritesGbkFileAndReplacesOldOne)
{
    test::TempDir dir;
    // The doubled extension shows the path is used exactly as given: the file read back below is
    // at this very path.
    const auto file = dir / "report.xls.xls";
    // The old contents are longer than the new text, so the exact comparison below only passes if
    // no tail of the old file survives.
    test::WriteFileBytes(file, "old contents that are longer than the new table ......................");
    ListTable table{{"关键词"}, {{"女鞋"}}};
    ASSERT_TRUE(ExportListToXls(table, file, true));
    // The file holds exactly the table text converted to GBK, with no UTF-8 bytes of the Chinese
    // left.
    EXPECT_EQ(test::ReadFileBytes(file), Utf8ToGbk(XlsTableText(table, true)));
    EXPECT_NE(test::ReadFileBytes(file).find("\xC5\xAE\xD0\xAC"), std::string::npos); // 女鞋 in GBK
    // Exactly one entry remains in the folder, the export itself, so any temporary file used for
    // the replacement is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1); // no temporary left
}

TEST(XlsExportTest, FailuresReturnFalseAndLeaveNoFile)
{
    test::TempDir dir;
    // An empty table, for which XlsTableText gives an empty string, is reported as a failure and
    // writes nothing.
    EXPECT_FALSE(ExportListToXls({}, dir / "empty.xls", true));
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.xls"));
    // A missing parent folder is not created for the export.
    EXPECT_FALSE(ExportListToXls({{"a"}, {{"1"}}}, dir / "missing-folder" / "x.xls", true));
    // A directory already standing at the target path must be neither replaced nor removed.
    std::filesystem::create_directory(dir / "taken.xls");
    EXPECT_FALSE(ExportListToXls({{"a"}, {{"1"}}}, dir / "taken.xls", true));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.xls"));
    // Only taken.xls remains, so none of the failed attempts left a file or temporary behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Exports may hold buyers' names, phones and addresses: owner-only, and a stricter file stays stricter.
TEST(XlsExportTest, ExportsAreOwnerOnlyAndKeepAStricterMode)
{
    // Each case runs once for an .xls export and once for a .csv export, so both writers must
    // follow the same mode rule.
    test::TempDir dir;
    const ListTable table{{"收货人"}, {{"张三"}}};
    struct Case {
        const char* name;
        int before; // -1: no file yet
        int after;
    };
    const Case cases[] = {
        {"new file", -1, 0600},
        {"world-readable file replaced", 0644, 0600},
        {"group-writable file replaced", 0660, 0600},
        {"read-only owner file keeps its mode", 0400, 0400},
    };
    ::umask(022);
    // Under umask 022 a plain create would give 0644, so the expected 0600 for new files shows the
    // writers set the mode themselves.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"orders.xls", "orders.csv"}) {
            // The case name prefixes the file name, so every case starts from its own file.
            const auto file = dir / (std::string(c.name) + name);
            if (c.before >= 0) {
                test::WriteFileBytes(file, "old");
                // perms takes the octal value as is, e.g. 0400 is owner read only; the export must
                // still succeed on that read-only file.
                std::filesystem::permissions(file, std::filesystem::perms(c.before));
            }
            const bool written = std::string(name).ends_with(".xls")
                ? ExportListToXls(table, file, true)
                : WriteCsvFile(file, table.captions, table.rows);
            ASSERT_TRUE(written) << name;
            // Only the permission bits are compared: 0644 and 0660 end as 0600, while 0400 stays
            // 0400 because it is already stricter.
            EXPECT_EQ(static_cast<int>(std::filesystem::status(file).permissions()) & 0777, c.after) << name;
            EXPECT_NE(test::ReadFileBytes(file), "old") << name;
        }
    }
}

// Spreadsheet programs outside a Chinese-locale Excel read the file by its charset line. Runs where
// LibreOffice is installed.
TEST(XlsExportTest, LibreOfficeReadsTheChineseIntact)
{
    // std::system returns nonzero when soffice is not found on the PATH, and the test then skips
    // instead of failing.
    if (std::system("command -v soffice >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    test::TempDir dir;
    const ListTable table{{"序号", "关键词", "收货地址"}, {{"1", "女鞋", "浙江省杭州市西湖区"}, {"2", "雪地靴 & 棉鞋", "<空>"}}};
    ASSERT_TRUE(ExportListToXls(table, dir / "orders.xls", true));
    // HOME points into the temp folder so soffice keeps its user profile there; the converted
    // orders.csv is written next to orders.xls.
    const std::string command = "cd '" + dir.str() + "' && HOME='" + dir.str()
        + "' soffice --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' orders.xls >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<CsvRow> read = ReadCsvText(test::ReadFileBytes(dir / "orders.csv"));
    // One caption row plus two data rows; cells with &, < and > must come back as the original
    // text, not as escaped markup.
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0], table.captions);
    EXPECT_EQ(read[1], table.rows[0]);
    EXPECT_EQ(read[2], table.rows[1]);
}

TEST(GridCopyTest, TabsBetweenCellsCrLfBetweenRows)
{
    // An empty grid gives empty text, a single cell has no separator, and nothing follows the last
    // row.
    const std::pair<std::vector<std::vector<std::string>>, std::string> cases[] = {
        {{}, ""},
        {{{"a"}}, "a"},
        {{{"1", "", "女鞋"}, {"2", "", "男鞋"}}, "1\t\t女鞋\r\n2\t\t男鞋"}, // picture cells give ""
        {{{}, {"x"}}, "\r\nx"},
    };
    // An empty first row still contributes its CRLF, so rows are joined, not terminated.
    for (const auto& [rows, text] : cases)
        EXPECT_EQ(GridCopyText(rows), text);
}

} // namespace
} // namespace shangque
