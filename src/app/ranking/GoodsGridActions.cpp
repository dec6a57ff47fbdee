/*
 * Both grid actions read the goods id through one helper that reports a missing current row, so
 * each action only has to skip an empty id; the page opener also checks the id before it builds
 * the mobile goods address.
 */
#include "ranking/GoodsGridActions.h"

#include "frame/ShellOpen.h"
#include "ranking/GoodsSummary.h"
#include "web/Hosts.h"
#include "widgets/ImageGrid.h"

#include <QApplication>
#include <QClipboard>

namespace shangque {

namespace {

constexpr int kGoodsIdColumn = 2;

QString CurrentGoodsId(const ImageGrid& grid, const GridMessage& showMessage)
{
    const int row = grid.CurrentRow();
    if (row < 0) {
        showMessage(QStringLiteral("请先单击选择"));
        return {};
    }
    // An empty id cell gives an empty string, which both callers then skip without a message.
    return grid.TextAt(row, kGoodsIdColumn);
}

} // namespace

void CopyCurrentGoodsId(const ImageGrid& grid, const GridMessage& showMessage)
{
    const QString id = CurrentGoodsId(grid, showMessage);
    if (!id.isEmpty())
        QApplication::clipboard()->setText(id);
}

void OpenCurrentGoodsPage(const ImageGrid& grid, const GridMessage& showMessage)
{
    const QString id = CurrentGoodsId(grid, showMessage);
    if (!id.isEmpty() && IsGoodsId(id.toStdString()))
        OpenInShell(QString::fromStdString(Hosts::Get("mobile_web") + "/goods.html?goods_id=") + id);
}

} // namespace shangque
