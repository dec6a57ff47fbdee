/*
 * Shows the stored daily shop data of one goods item at a time: `Reload` fills the goods box from
 * the history file and selects an item, and each change of selection makes `ShowDays` list that
 * item's stored days. `ShowChart` reads the same days again and opens them as a trend chart. Each
 * of these steps builds its own `ShopDataHistory`, so the file is read afresh every time and no
 * stored data is kept in the window apart from the last chart options. Messages go to the sink
 * when one is set, otherwise to a notice box.
 */
#include "backend/ShopDataHistoryWindow.h"

#include "backend/ShopDataHistory.h"
#include "frame/ChartViewer.h"
#include "frame/NoticeBox.h"
#include "frame/QtText.h"
#include "widgets/ReportList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace shangque {

// `Qt::Window` gives the widget its own top-level window even though it has a parent, and
// `WA_DeleteOnClose` frees it when it is closed, so callers can create it with `new` and not keep
// it.
ShopDataHistoryWindow::ShopDataHistoryWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("历史走势"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_goods = new QComboBox(this);
    m_goods->setObjectName(QStringLiteral("组合框2店铺数据2历史宝贝"));
    m_goods->setMinimumContentsLength(36);
    m_chartButton = new QPushButton(QStringLiteral("看走势图"), this);
    m_chartButton->setObjectName(QStringLiteral("按钮2店铺数据2看走势图"));
    m_list = new ReportList(this);
    m_list->setObjectName(QStringLiteral("超级列表框2店铺数据2历史"));
    m_list->SetColumns(QTexts(ShopDataHistory::DayCaptions()), { 110, 80, 80, 90, 80 });
    // Dates as dates, newest first like the other numbers.
    m_list->SetSortRule(SortKind::Number, false);
    // Column 0 holds the day, so it sorts as a date and not as a number.
    m_list->SetSortRule(SortKind::DateTime, false, true, 0);
    m_list->AddExportAction();

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("宝贝："), this));
    top->addWidget(m_goods, 1);
    top->addWidget(m_chartButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addWidget(new QLabel(QStringLiteral("每次读取昨日数据后自动保存，同一天读取多次只保留最后一次。"), this));
    resize(560, 420);
    // Centres it on the parent's top-level window, not on the parent widget, which may be a small
    // page inside it.
    if (parent) // centred on the main window
        move(parent->window()->geometry().center() - rect().center());

    connect(m_goods, &QComboBox::currentIndexChanged, this, [this] { ShowDays(); });
    connect(m_chartButton, &QPushButton::clicked, this, &ShopDataHistoryWindow::ShowChart);
}

// Tests can set a sink to capture the text; without one, a notice box shows it.
void ShopDataHistoryWindow::ShowMessage(const QString& text)
{
    if (m_messageSink)
        m_messageSink(text);
    else
        NoticeBox(text);
}

QString ShopDataHistoryWindow::CurrentGoods() const { return m_goods->currentData().toString(); }

// With no `goodsId`, the item shown before the refill is kept if it is still in the file; if the
// wanted item is gone, the first item is picked, and an empty box gets index -1.
void ShopDataHistoryWindow::Reload(const QString& goodsId)
{
    const QString wanted = goodsId.isEmpty() ? CurrentGoods() : goodsId;
    ShopDataHistory history;
    const std::vector<StoredGoods> goods = history.Goods();
    // The error is reported, but the box is still refilled from what was read, so it may end up
    // empty.
    if (!history.LastError().empty())
        ShowMessage(QStringLiteral("读取店铺数据历史失败：") + Q(history.LastError()));
    {
        // Blocks `currentIndexChanged` while the box is cleared and refilled; otherwise each
        // change would re-read the file. `ShowDays` runs once below instead.
        const QSignalBlocker quiet(m_goods);
        m_goods->clear();
        for (const StoredGoods& item : goods)
            m_goods->addItem(QStringLiteral("%1  %2（%3天）").arg(Q(item.goods_id), Q(item.title)).arg(item.days),
                Q(item.goods_id));
        const int at = m_goods->findData(wanted);
        m_goods->setCurrentIndex(at >= 0 ? at : (m_goods->count() > 0 ? 0 : -1));
    }
    // With no stored goods there is nothing to chart, so the button is disabled.
    m_chartButton->setEnabled(m_goods->count() > 0);
    ShowDays();
}

void ShopDataHistoryWindow::ShowDays()
{
    // The list is cleared first, so an empty selection leaves it empty.
    m_list->Clear();
    const QString id = CurrentGoods();
    if (id.isEmpty())
        return;
    ShopDataHistory history;
    std::vector<std::vector<QString>> rows;
    for (const ShopDataDay& day : history.Days(id.toStdString())) {
        const QStringList cells = QTexts(ShopDataHistory::DayCells(day));
        rows.emplace_back(cells.begin(), cells.end());
    }
    m_list->AppendRows(rows);
}

void ShopDataHistoryWindow::ShowChart()
{
    const QString id = CurrentGoods();
    if (id.isEmpty()) {
        ShowMessage(QStringLiteral("还没有保存的店铺数据，请先读取昨日数据"));
        return;
    }
    ShopDataHistory history;
    const std::vector<ShopDataDay> days = history.Days(id.toStdString());
    if (days.empty()) {
        ShowMessage(QStringLiteral("该宝贝还没有保存的店铺数据"));
        return;
    }
    // The chart title comes from the last stored day. The options are kept in `m_lastOptions` so
    // `lastChartOptions` can return them.
    m_lastOptions = ShopDataTrendOptions(id.toStdString(), days.back().title, days);
    ChartViewer::Open(Q(m_lastOptions), this);
}

} // namespace shangque
