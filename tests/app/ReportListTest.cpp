/*
 * Checks the ReportList table widget. Header clicks sort the first column by the rule that was
 * set, and sorting moves only the cell texts: check marks and row values stay with their row
 * positions. Appended rows are padded or cut to the column count and stop at the capacity. Export
 * adds ".xls" once and reports each result through the message sink. A copy action takes one fixed
 * column of the current row. The Column helper reads one column from top to bottom through
 * RowCount and Cell, so a whole sort result can be compared in one expectation.
 */
#include "TempDir.h"
#include "widgets/ReportList.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTest>
#include <QMenu>
#include <gtest/gtest.h>

namespace shangque::test {

namespace {

// Gives the displayed texts of one column in row order, or an empty list when the table has no
// rows.
QStringList Column(const ReportList& list, int column)
{
    QStringList texts;
    for (int row = 0; row < list.RowCount(); ++row)
        texts.append(list.Cell(row, column));
    return texts;
}

} // namespace

TEST(ReportList, HeaderClickSortsByThePagesRule)
{
    struct Case {
        const char* name;
        SortKind kind;
        bool ascending;
        QStringList expected;
    };
    // Text order compares character by character: "10" is a prefix of "100" and '1' sorts before
    // '9', which gives 10, 100, 9. Number order gives 9, 10, 100.
    const Case cases[] = {
        {"number ascending", SortKind::Number, true, {"9", "10", "100"}},
        {"number descending", SortKind::Number, false, {"100", "10", "9"}},
        {"text ascending", SortKind::Text, true, {"10", "100", "9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportList list;
        list.SetColumns({"排名", "标题"});
        list.AppendRows({{"10", "b"}, {"9", "a"}, {"100", "c"}});
        list.SetSortRule(c.kind, c.ascending);
        // The list is sized and shown so the header lays out its sections and the computed point
        // falls inside the first caption.
        list.resize(400, 200);
        list.show();
        QHeaderView* header = list.header();
        // This is the centre of section 0. If the section starts at 0 and is 120 wide, x is 60.
        const QPoint onFirstCaption(header->sectionViewportPosition(0) + header->sectionSize(0) / 2,
                                    header->height() / 2);
        for (int click = 0; click < 2; ++click) { // the same order every click, no toggling
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onFirstCaption);
            EXPECT_EQ(Column(list, 0), c.expected);
        }
    }
}

TEST(ReportList, SortMovesTextsButCheckMarksIconsAndValuesStayInPlace)
{
    ReportList list;
    list.SetColumns({"关键词", "排名"});
    list.SetCheckable(true);
    list.AppendRows({{"c", "3"}, {"a", "1"}, {"b", "2"}});
    list.SetChecked(0, true);
    list.listModel()->SetRowValue(0, 42);
    // The trailing arguments tie this ascending numeric rule to column 1 only, as the later click
    // on column 0 shows.
    list.SetSortRule(SortKind::Number, true, true, 1);

    list.SortByColumn(1);
    EXPECT_EQ(Column(list, 0), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(Column(list, 1), (QStringList{"1", "2", "3"}));
    // Row 0 was checked while it held "c". It now holds "a" and is still the checked row, because
    // marks stay with row positions.
    EXPECT_EQ(list.CheckedRows(), (QList<int>{0}));
    EXPECT_EQ(list.listModel()->RowValue(0).toInt(), 42);

    list.SortByColumn(0); // no rule for column 0 and no general rule: nothing moves
    EXPECT_EQ(Column(list, 1), (QStringList{"1", "2", "3"}));
}

TEST(ReportList, RowsArriveInBatchesWithinCapacity)
{
    ReportList list;
    list.SetColumns({"a", "b"});
    list.SetCapacity(3);
    // Row {"1"} is padded with an empty second cell, and "dropped" is cut because there are only
    // two columns. Both rows fit under the capacity of 3.
    EXPECT_EQ(list.AppendRows({{"1"}, {"2", "x", "dropped"}}), 2);
    // Only one of the three places is left, so "4" is refused.
    EXPECT_EQ(list.AppendRows({{"3"}, {"4"}}), 1);
    EXPECT_EQ(list.AppendRow({"5"}), 0);
    EXPECT_EQ(list.RowCount(), 3);
    EXPECT_EQ(list.Cell(0, 1), QString());
    EXPECT_EQ(list.Cell(1, 1), QStringLiteral("x"));
    EXPECT_TRUE(list.SetCell(2, 1, QStringLiteral("改")));
    // Rows are 0 to 2, so row 3 is rejected and nothing changes.
    EXPECT_FALSE(list.SetCell(3, 0, QStringLiteral("no such row")));
    // Captions and cells come back as std::string vectors, and row 2 shows the edit made through
    // SetCell.
    const ListTable table = list.ToListTable();
    EXPECT_EQ(table.captions, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(table.rows[2], (std::vector<std::string>{"3", "改"}));
}

TEST(ReportList, ExportAddsXlsOnceAndSaysHowItWent)
{
    TempDir dir;
    ReportList list;
    QStringList messages;
    list.SetMessageSink([&](const QString& text) { messages << text; });
    list.SetColumns({"关键词"});
    list.AppendRows({{"<b>女鞋</b>"}});
    // typed with the extension, typed without it
    EXPECT_TRUE(list.ExportChosen(QString::fromStdString((dir / "orders.xls").string())));
    // A name that already ends in the extension is written as it stands, without a doubled suffix.
    EXPECT_TRUE(std::filesystem::exists(dir / "orders.xls"));
    EXPECT_FALSE(std::filesystem::exists(dir / "orders.xls.xls"));
    EXPECT_TRUE(list.ExportChosen(QString::fromStdString((dir / "report").string())));
    EXPECT_TRUE(std::filesystem::exists(dir / "report.xls"));
    // The extension is matched without regard to case, so "a.XLS" stays unchanged.
    EXPECT_EQ(ReportList::ExportTarget(QStringLiteral("a.XLS")), QStringLiteral("a.XLS"));
    const std::string bytes = ReadFileBytes(dir / "report.xls");
    EXPECT_NE(bytes.find("<th>"), std::string::npos); // with the header
    // Exactly one message for each of the two exports.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("导出成功"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("orders.xls")));
    // The folder does not exist, so the export returns false and adds a third message, the failure
    // text.
    EXPECT_FALSE(list.ExportChosen(QString::fromStdString((dir / "missing-folder" / "x").string())));
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[2].startsWith(QStringLiteral("导出失败："))) << messages[2].toStdString();
}

TEST(ReportList, CopyActionPutsTheCurrentRowsCellOnTheClipboard)
{
    ReportList list;
    list.SetColumns({"id", "标题"});
    list.AppendRows({{"1001", "a"}, {"1002", "b"}});
    QAction* copy = list.AddCopyAction(QStringLiteral("复制id"), 0);
    list.AddExportAction();
    QStringList captions;
    for (QAction* action : list.contextMenu()->actions())
        captions.append(action->text());
    EXPECT_EQ(captions, (QStringList{"复制id", "导出表格"}));
    // The current cell is in column 1 of row 1, yet the action copies column 0 of that row,
    // because it was bound to column 0.
    list.setCurrentIndex(list.listModel()->index(1, 1));
    copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1002"));
}

} // namespace shangque::test
