/*
 * Checks that copying an ImageGrid to the clipboard gives cell texts only, with tab-separated
 * columns and CRLF-separated rows, leaving out the header and any picture, and that the colour
 * given to SetText becomes the model's foreground colour.
 */
#include "widgets/ImageGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <gtest/gtest.h>

namespace shangque::test {

TEST(ImageGrid, CopyLeavesOutTheHeaderAndPictures)
{
    ImageGrid grid;
    grid.SetColumns({"主图", "标题", "排名"});
    grid.AppendRows({{"", "女鞋", "3"}, {"", "凉鞋", "12"}});
    QPixmap picture(8, 8);
    picture.fill(Qt::red);
    grid.SetPicture(0, 0, picture);
    grid.SetText(1, 2, QStringLiteral("12"), Qt::red);

    // Called with true, both rows are copied; the picture cell in column 0 gives an empty field,
    // so each line starts with a tab, and no CRLF follows the last row.
    EXPECT_EQ(grid.CopyGridToClipboard(true), QStringLiteral("\t女鞋\t3\r\n\t凉鞋\t12"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\t女鞋\t3\r\n\t凉鞋\t12"));

    grid.clearSelection();
    grid.selectionModel()->select(grid.gridModel()->index(1, 1), QItemSelectionModel::Select);
    grid.selectionModel()->select(grid.gridModel()->index(1, 2), QItemSelectionModel::Select);
    // Called with false, only the two selected cells of row 1 are copied.
    EXPECT_EQ(grid.CopyGridToClipboard(false), QStringLiteral("凉鞋\t12"));
    EXPECT_EQ(grid.gridModel()->data(grid.gridModel()->index(1, 2), Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::red));
}

} // namespace shangque::test
