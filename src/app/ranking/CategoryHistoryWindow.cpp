/*
 * Builds the category rank history window on top of GoodsHistoryWindow: it sets the record
 * columns, adds five buttons tied to member functions, and answers the base window's hooks from
 * the shared CategoryHistory store. The two query actions only hand goods ids to the handler set
 * by the caller and then close the window. The trend action builds chart options from the store
 * and opens them in a viewer.
 */
#include "ranking/CategoryHistoryWindow.h"

#include "chart/HistoryTrend.h"
#include "frame/ChartViewer.h"
#include "widgets/ReportList.h"

#include <QListWidget>
#include <QPushButton>

namespace shangque {

CategoryHistoryWindow::CategoryHistoryWindow(CategoryHistory& history, QWidget* parent, MessageSink sink)
    : GoodsHistoryWindow(QStringLiteral("排名历史"), 160, parent, std::move(sink))
    , m_history(history)
{
    setWindowTitle(QStringLiteral("类目排名-历史记录。"));
    setObjectName(QStringLiteral("CategoryHistoryWindow"));
    resize(860, 440);

    recordList()->SetColumns(
        { QStringLiteral("序号"), QStringLiteral("一级排名"), QStringLiteral("二级排名"), QStringLiteral("三级排名"),
            QStringLiteral("销量"), QStringLiteral("价格（元）"), QStringLiteral("查询时间") },
        { 45, 65, 65, 65, 60, 70, 140 });

    // Each entry pairs a caption with the member function its button's clicked signal calls; the
    // buttons are added in this order.
    const struct {
        const char* caption;
        void (CategoryHistoryWindow::*action)();
    } buttons[] = {
        { "单个查询", &CategoryHistoryWindow::QuerySelected },
        { "全部查询", &CategoryHistoryWindow::QueryAll },
        { "删除记录", &CategoryHistoryWindow::DeleteSelected },
        { "看走势图", &CategoryHistoryWindow::ShowTrend },
        { "导出CSV", &CategoryHistoryWindow::ExportSelected },
    };
    for (const auto& button : buttons)
        connect(AddButton(QString::fromUtf8(button.caption)), &QPushButton::clicked, this, button.action);

    // Reload runs last, after the columns and buttons exist.
    Reload();
}

CategoryHistoryWindow* CategoryHistoryWindow::Open(CategoryHistory& history, QWidget* parent)
{
    auto* window = new CategoryHistoryWindow(history, parent);
    ShowOnItsOwn(window);
    return window;
}

bool CategoryHistoryWindow::OpenHistory()
{
    // Once the store is open, later calls return true without opening it again.
    if (m_history.IsOpen())
        return true;
    const HistoryResult opened = m_history.OpenCategoryHistory();
    if (!opened.ok) {
        ShowMessage(opened.messages);
        if (!opened.foreign) // the foreign-file message already says what to do
            ShowMessage(QString::fromUtf8(CategoryHistory::kWindowOpenFailedMessage));
    }
    return opened.ok;
}

std::vector<std::vector<QString>> CategoryHistoryWindow::RecordRows(const std::string& goodsId)
{
    std::vector<std::vector<QString>> rows;
    // Rows are numbered from 1 in the order Records returns them.
    int number = 0;
    for (const CategoryRecord& record : m_history.Records(goodsId)) {
        rows.push_back(
            { QString::number(++number), QString::fromStdString(record.rank1), QString::fromStdString(record.rank2),
                QString::fromStdString(record.rank3), QString::fromStdString(record.sales),
                QString::fromStdString(record.price), QString::fromStdString(record.time) });
    }
    return rows;
}

void CategoryHistoryWindow::QuerySelected()
{
    const QString goodsId = SelectedGoods();
    if (goodsId.isEmpty()) {
        ShowMessage(QStringLiteral("请选择宝贝id"));
        return;
    }
    // Without a handler the id is dropped, and the window still closes.
    if (m_goodsBox)
        m_goodsBox(goodsId);
    close();
}

void CategoryHistoryWindow::QueryAll()
{
    QString text;
    // Every listed id is followed by \r\n, so ids a and b give a\r\nb\r\n; SetGoodsIdText on the
    // page turns these into plain line feeds.
    for (int row = 0; row < goodsList()->count(); ++row)
        text += goodsList()->item(row)->text() + QStringLiteral("\r\n");
    if (m_goodsBox)
        m_goodsBox(text);
    close();
}

void CategoryHistoryWindow::ShowTrend()
{
    const QString goodsId = SelectedGoods();
    if (goodsId.isEmpty()) {
        ShowMessage(QStringLiteral("请选择宝贝id。"));
        return;
    }
    const TrendResult trend = BuildCategoryTrend(m_history, goodsId.toStdString());
    if (!trend.ok) {
        ShowMessage(trend.messages);
        return;
    }
    // The chart belongs to the main window, so that it stays when this window is closed.
    ChartViewer::Open(QString::fromStdString(trend.option_text), parentWidget());
}

} // namespace shangque
