/*
 * Shows the shop-data tab: a login strip, a read button, a history button and a sortable list of
 * yesterday's goods traffic. Clicking the read button clears the list, disables the button and
 * starts a read on the page's Job with its own reference to the session. The worker stores a
 * successful read into ShopDataHistory and queues the rows and any store error back to ShowResult.
 * ShowResult fills the list only for the current job generation and refreshes an open history
 * window. OpenHistory creates that window on first use and reuses it while it lives.
 */
#include "backend/ShopDataPage.h"

#include "backend/ShopDailyData.h"
#include "backend/ShopDataHistory.h"
#include "backend/ShopDataHistoryWindow.h"
#include "frame/AppContext.h"
#include "frame/NoticeBox.h"
#include "frame/QtText.h"
#include "frame/ShellOpen.h"
#include "web/LoginStrip.h"
#include "widgets/ReportList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace shangque {

ShopDataPage::ShopDataPage(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_loginStrip(new LoginStrip(context, QStringLiteral("透明标签2登录状态2店铺数据"), QStringLiteral("按钮2登录拼多多2店铺数据"),
                                  QStringLiteral("登录拼多多"), this))
{
    m_readButton = new QPushButton(QStringLiteral("读取昨日数据"), this);
    m_readButton->setObjectName(QStringLiteral("按钮2店铺数据2读取昨日数据"));
    m_historyButton = new QPushButton(QStringLiteral("历史走势"), this);
    m_historyButton->setObjectName(QStringLiteral("按钮2店铺数据2历史走势"));
    auto* note = new QLabel(
        QStringLiteral("每天右键导出数据，方便要跟踪优化宝贝趋势的商家，节省时间，后期增加更多功能。"), this);

    m_list = new ReportList(this);
    m_list->setObjectName(QStringLiteral("超级列表框2店铺数据"));
    const QStringList captions = QTexts(GoodsTrafficRow::Captions());
    m_list->SetColumns(captions, { 45, 90, 260, 150, 100, 60, 70, 80, 100 });
    // Numbers sort descending, the biggest first. A title read as a number is 0 for every row and a date
    // only its year, so the title sorts as text (ascending) and the date as a date (newest first).
    m_list->SetSortRule(SortKind::Number, false);
    m_list->SetSortRule(SortKind::Text, true, true, 2);
    m_list->SetSortRule(SortKind::DateTime, false, true, 8);
    // The action does nothing without a selected row or when that row's goods id cell is empty.
    connect(m_list->AddAction(QStringLiteral("打开宝贝")), &QAction::triggered, this, [this] {
        const int row = m_list->CurrentRow();
        const QString id = row < 0 ? QString() : m_list->Cell(row, GoodsTrafficRow::kGoodsIdColumn);
        if (!id.isEmpty())
            OpenInShell(Q(ShopDailyData::GoodsPageUrl(id.toStdString())));
    });
    m_list->AddExportAction();

    auto* top = new QHBoxLayout;
    top->addWidget(m_loginStrip);
    top->addWidget(m_readButton);
    top->addWidget(m_historyButton);
    top->addWidget(note, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);

    connect(m_readButton, &QPushButton::clicked, this, &ShopDataPage::ReadYesterdayData);
    connect(m_historyButton, &QPushButton::clicked, this, &ShopDataPage::OpenHistory);
}

// The worker lambda captures `this`, so the job is stopped and joined before any member is
// destroyed.
ShopDataPage::~ShopDataPage()
{
    m_job.Stop();
    m_job.Join();
}

void ShopDataPage::ShowMessage(const QString& text)
{
    // Messages go to the injected sink when one is set, else to a notice box.
    if (m_messageSink)
        m_messageSink(text);
    else
        NoticeBox(text);
}

void ShopDataPage::ReadYesterdayData()
{
    // The button stays disabled while a read runs, so a second call through the slot during that
    // time is ignored.
    if (!m_readButton->isEnabled())
        return;
    if (!m_loginStrip->LoggedIn()) {
        ShowMessage(Q(ShopDailyData::kNotLoggedInMessage));
        return;
    }
    m_list->Clear();
    m_readButton->setEnabled(false);
    // The worker gets its own reference to the session, not a reference into the context.
    std::shared_ptr<PlatformSession> session = m_context.session;
    m_job.Start([this, session](std::stop_token stop, std::uint64_t generation) {
        ShopDailyData data(*session);
        ShopDataRead read = data.ReadYesterdayData(stop);
        // A stopped read neither stores its rows nor posts a result.
        if (stop.stop_requested())
            return;
        // Every good read is kept for the goods items' history.
        std::string stored;
        // `stored` stays empty when the store succeeds or the read failed, and then holds the
        // history's last error.
        if (ShopDataHistory history; read.ok && !history.Store(read.rows))
            stored = history.LastError();
        // The result is queued to the page's thread with `this` as context, because ShowResult
        // touches widgets.
        QMetaObject::invokeMethod(
            this, [this, generation, read = std::move(read), stored = std::move(stored)] {
                ShowResult(generation, read, stored);
            }, Qt::QueuedConnection);
    });
}

void ShopDataPage::ShowResult(std::uint64_t generation, const ShopDataRead& read, const std::string& storeError)
{
    // A result whose generation is no longer current is dropped without touching the button or the
    // list.
    if (!m_job.IsCurrent(generation))
        return;
    m_readButton->setEnabled(true);
    if (!read.ok) {
        ShowMessage(Q(read.message));
        return;
    }
    std::vector<std::vector<QString>> rows;
    for (const GoodsTrafficRow& row : read.rows) {
        std::vector<QString> cells;
        for (const std::string& cell : row.Cells())
            cells.push_back(Q(cell));
        rows.push_back(std::move(cells));
    }
    m_list->AppendRows(rows);
    // A store error replaces the done message, so the user learns that the rows were shown but not
    // kept.
    ShowMessage(storeError.empty() ? Q(ShopDailyData::kDoneMessage) : Q(storeError));
    if (m_historyWindow)
        m_historyWindow->Reload();
}

ShopDataHistoryWindow* ShopDataPage::historyWindow() const { return m_historyWindow.data(); }

void ShopDataPage::OpenHistory()
{
    // The QPointer becomes null once the window is destroyed, so the next click builds a new one.
    if (!m_historyWindow) {
        m_historyWindow = new ShopDataHistoryWindow(this);
        // The sink is handed over only when the window is created; a sink set later does not reach
        // an existing window.
        if (m_messageSink)
            m_historyWindow->SetMessageSink(m_messageSink);
    }
    // The goods item of the selected row is shown first.
    const int row = m_list->CurrentRow();
    // With no selected row the window reloads with an empty goods id.
    m_historyWindow->Reload(row < 0 ? QString() : m_list->Cell(row, GoodsTrafficRow::kGoodsIdColumn));
    m_historyWindow->show();
    m_historyWindow->raise();
    m_historyWindow->activateWindow();
}

} // namespace shangque
