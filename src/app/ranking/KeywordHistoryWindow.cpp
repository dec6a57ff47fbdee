/*
 * Fills the shared history window from the keyword store: each goods id's keywords become numbered
 * rows, while delete and CSV go straight to the store. "查排名" hands the goods id, every listed
 * keyword and the depth of its last lookup to the handler, then closes the window, which Open
 * makes delete itself on close. The trend action charts the selected keyword for the shown goods
 * id.
 */
#include "ranking/KeywordHistoryWindow.h"

#include "chart/HistoryTrend.h"
#include "frame/ChartViewer.h"
#include "widgets/ReportList.h"

#include <QAction>
#include <QPushButton>

namespace shangque {

KeywordHistoryWindow::KeywordHistoryWindow(KeywordHistory& history, QWidget* parent, MessageSink sink)
    : GoodsHistoryWindow(QStringLiteral("历史关键词-选中词右键查历史排名"), 180, parent, std::move(sink))
    , m_history(history)
{
    setWindowTitle(QStringLiteral("历史记录"));
    setObjectName(QStringLiteral("KeywordHistoryWindow"));
    resize(640, 420);

    keywordList()->SetColumns({ QStringLiteral("序号"), QStringLiteral("关键词") }, { 50, 200 });
    QAction* trend = keywordList()->AddAction(QStringLiteral("关键词走势图"));
    connect(trend, &QAction::triggered, this, &KeywordHistoryWindow::ShowKeywordTrend);

    connect(AddButton(QStringLiteral("查排名")), &QPushButton::clicked, this, &KeywordHistoryWindow::LookUpRanks);
    connect(AddButton(QStringLiteral("删除记录")), &QPushButton::clicked, this, &KeywordHistoryWindow::DeleteSelected);
    connect(AddButton(QStringLiteral("导出CSV")), &QPushButton::clicked, this, &KeywordHistoryWindow::ExportSelected);

    // Called here rather than in the base constructor, so that the store hooks Reload calls
    // already dispatch to this class.
    Reload();
}

KeywordHistoryWindow* KeywordHistoryWindow::Open(KeywordHistory& history, QWidget* parent)
{
    auto* window = new KeywordHistoryWindow(history, parent);
    ShowOnItsOwn(window);
    return window;
}

bool KeywordHistoryWindow::OpenHistory()
{
    const HistoryResult opened = m_history.OpenKeywordHistory();
    // Messages are shown even when opening succeeded; only ok decides whether any goods ids are
    // listed.
    if (!opened.messages.empty())
        ShowMessage(opened.messages);
    return opened.ok;
}

std::vector<std::vector<QString>> KeywordHistoryWindow::RecordRows(const std::string& goodsId)
{
    std::vector<std::vector<QString>> rows;
    int number = 0;
    for (const std::string& keyword : m_history.Keywords(goodsId))
        rows.push_back({ QString::number(++number), QString::fromStdString(keyword) });
    return rows;
}

void KeywordHistoryWindow::LookUpRanks()
{
    QString keywords;
    for (int row = 0; row < keywordList()->RowCount(); ++row)
        keywords += keywordList()->Cell(row, 1) + QStringLiteral("\r\n");
    const QString goodsId = SelectedGoods();
    // as deep as the goods item's last lookup, so that a keyword found beyond page 1 is looked for there
    const int pages = goodsId.isEmpty() ? 0 : m_history.LastLookupPages(goodsId.toStdString());
    if (m_rankLookup)
        m_rankLookup(goodsId, keywords, pages);
    // The window closes even when no handler is set.
    close();
}

void KeywordHistoryWindow::ShowKeywordTrend()
{
    const int row = keywordList()->CurrentRow();
    const QString keyword = row >= 0 ? keywordList()->Cell(row, 1) : QString();
    if (keyword.isEmpty()) {
        ShowMessage(QStringLiteral("请选择关键词。"));
        return;
    }
    const TrendResult trend = BuildKeywordTrend(m_history, keyword.toStdString(), SelectedGoods().toStdString());
    if (!trend.ok) {
        ShowMessage(trend.messages);
        return;
    }
    // The chart belongs to the main window, so that it stays when this window is closed.
    ChartViewer::Open(QString::fromStdString(trend.option_text), parentWidget());
}

} // namespace shangque
