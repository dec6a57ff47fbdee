#include "ranking/CategoryHistoryWindow.h"

#include "chart/HistoryTrend.h"
#include "frame/ChartViewer.h"
#include "frame/NoticeBox.h"
#include "widgets/ReportList.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace shangque {

CategoryHistoryWindow::CategoryHistoryWindow(CategoryHistory& history, QWidget* parent, MessageSink sink)
    : QWidget(parent, Qt::Window)
    , m_history(history)
    , m_goodsList(new QListWidget(this))
    , m_recordList(new ReportList(this))
    , m_picture(new QLabel(this))
{
    setWindowTitle(QStringLiteral("类目排名-历史记录。"));
    setObjectName(QStringLiteral("CategoryHistoryWindow"));
    resize(860, 440);

    auto* goodsGroup = new QGroupBox(QStringLiteral("宝贝id"), this);
    auto* goodsBox = new QVBoxLayout(goodsGroup);
    goodsBox->addWidget(m_goodsList);
    goodsGroup->setFixedWidth(150);

    auto* recordGroup = new QGroupBox(QStringLiteral("排名历史"), this);
    auto* recordBox = new QVBoxLayout(recordGroup);
    recordBox->addWidget(m_recordList);
    m_recordList->SetColumns(
        { QStringLiteral("序号"), QStringLiteral("一级排名"), QStringLiteral("二级排名"), QStringLiteral("三级排名"),
            QStringLiteral("销量"), QStringLiteral("价格（元）"), QStringLiteral("查询时间") },
        { 45, 65, 65, 65, 60, 70, 140 });

    m_picture->setFixedSize(160, 160);
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_picture->setAlignment(Qt::AlignCenter);
    auto* side = new QVBoxLayout;
    side->addWidget(m_picture);
    side->addStretch();
    const struct {
        const char* caption;
        void (CategoryHistoryWindow::*action)();
    } buttons[] = {
        { "单个查询", &CategoryHistoryWindow::QuerySelected },
        { "全部查询", &CategoryHistoryWindow::QueryAll },
        { "删除记录", &CategoryHistoryWindow::DeleteSelected },
        { "看走势图", &CategoryHistoryWindow::ShowTrend },
    };
    for (const auto& button : buttons) {
        auto* push = new QPushButton(QString::fromUtf8(button.caption), this);
        connect(push, &QPushButton::clicked, this, button.action);
        side->addWidget(push);
    }

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(goodsGroup);
    layout->addWidget(recordGroup, 1);
    layout->addLayout(side);

    connect(m_goodsList, &QListWidget::currentTextChanged, this, &CategoryHistoryWindow::SelectGoods);

    m_messageSink = std::move(sink);
    Reload();
}

CategoryHistoryWindow* CategoryHistoryWindow::Open(CategoryHistory& history, QWidget* parent)
{
    auto* window = new CategoryHistoryWindow(history, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void CategoryHistoryWindow::Reload()
{
    const QSignalBlocker block(m_goodsList);
    m_goodsList->clear();
    m_shownGoods.clear();
    m_recordList->Clear();
    KeywordHistoryWindow::LoadPictureInto(m_picture, QString(), m_pictureLoader);
    if (!m_history.IsOpen()) {
        const HistoryResult opened = m_history.OpenCategoryHistory();
        if (!opened.ok) {
            ShowMessage(opened.messages);
            if (!opened.foreign) // the foreign-file message already says what to do
                ShowMessage(QString::fromUtf8(CategoryHistory::kWindowOpenFailedMessage));
            return;
        }
    }
    for (const std::string& id : m_history.GoodsIds())
        m_goodsList->addItem(QString::fromStdString(id));
}

QString CategoryHistoryWindow::SelectedGoods() const
{
    return m_shownGoods;
}

void CategoryHistoryWindow::SelectGoods(const QString& goodsId)
{
    m_recordList->Clear();
    m_shownGoods.clear();
    if (goodsId.isEmpty()) {
        KeywordHistoryWindow::LoadPictureInto(m_picture, QString(), m_pictureLoader);
        return;
    }
    const auto items = m_goodsList->findItems(goodsId, Qt::MatchExactly);
    if (!items.isEmpty() && m_goodsList->currentItem() != items.first()) {
        m_goodsList->setCurrentItem(items.first()); // comes back here through currentTextChanged
        return;
    }
    // The list becomes current on focus without being selected; the goods id whose rows are shown is the
    // one every action uses, so it is shown selected too.
    if (!items.isEmpty())
        items.first()->setSelected(true);
    m_shownGoods = goodsId;
    std::vector<std::vector<QString>> rows;
    int number = 0;
    for (const CategoryRecord& record : m_history.Records(goodsId.toStdString())) {
        rows.push_back(
            { QString::number(++number), QString::fromStdString(record.rank1), QString::fromStdString(record.rank2),
                QString::fromStdString(record.rank3), QString::fromStdString(record.sales),
                QString::fromStdString(record.price), QString::fromStdString(record.time) });
    }
    m_recordList->AppendRows(rows);
    KeywordHistoryWindow::LoadPictureInto(m_picture, goodsId, m_pictureLoader);
}

void CategoryHistoryWindow::QuerySelected()
{
    const QString goodsId = SelectedGoods();
    if (goodsId.isEmpty()) {
        ShowMessage(QStringLiteral("请选择宝贝id"));
        return;
    }
    if (m_goodsBox)
        m_goodsBox(goodsId);
    close();
}

void CategoryHistoryWindow::QueryAll()
{
    QString text;
    for (int row = 0; row < m_goodsList->count(); ++row)
        text += m_goodsList->item(row)->text() + QStringLiteral("\r\n");
    if (m_goodsBox)
        m_goodsBox(text);
    close();
}

void CategoryHistoryWindow::DeleteSelected()
{
    const QString goodsId = SelectedGoods();
    if (goodsId.isEmpty()) {
        ShowMessage(QStringLiteral("请选择宝贝id。"));
        return;
    }
    const HistoryResult deleted = m_history.DeleteGoods(goodsId.toStdString());
    if (!deleted.ok) {
        ShowMessage(deleted.messages);
        return;
    }
    {
        const QSignalBlocker block(m_goodsList);
        const auto items = m_goodsList->findItems(goodsId, Qt::MatchExactly);
        if (!items.isEmpty())
            delete m_goodsList->takeItem(m_goodsList->row(items.first()));
        m_goodsList->setCurrentItem(nullptr);
    }
    m_shownGoods.clear();
    m_recordList->Clear();
    KeywordHistoryWindow::LoadPictureInto(m_picture, QString(), m_pictureLoader);
    ShowMessage(QStringLiteral("删除成功。"));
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

void CategoryHistoryWindow::ShowMessage(const std::vector<std::string>& messages)
{
    for (const std::string& message : messages)
        ShowMessage(QString::fromStdString(message));
}

void CategoryHistoryWindow::ShowMessage(const QString& text)
{
    if (m_messageSink)
        m_messageSink(text);
    else
        NoticeBox(text, QString());
}

} // namespace shangque
