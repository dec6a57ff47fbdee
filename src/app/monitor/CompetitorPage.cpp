/*
 * Looks up competitors' goods by id, shows them in an image grid, and lets the merchant mark rows
 * whose sales are then sampled on a timer. CompetitorMonitor holds the rows and runs the look-up
 * and refresh workers. Those workers report through the two relays, which post events into a
 * UiEventQueue whose callback is FlushLookup or FlushRefresh, and the page handles them there.
 * m_rowKeys runs parallel to the grid rows and gives each row a key that never changes, so picture
 * loads and the delete question can still find their row after other rows were removed. The marks
 * and the refresh period are written to the settings whenever they may have changed, except while
 * the marks of the last exit are being restored.
 */
#include "monitor/CompetitorPage.h"

#include "frame/AppContext.h"
#include "frame/AppSettingsFile.h"
#include "frame/NoticeBox.h"
#include "frame/PageLayout.h"
#include "frame/QtText.h"
#include "frame/ShellOpen.h"
#include "frame/UiEventQueue.h"
#include "monitor/CompetitorAlerts.h"
#include "monitor/CompetitorMonitor.h"
#include "monitor/MonitorResume.h"
#include "monitor/SalesRecordWindow.h"
#include "monitor/ShopGoodsWindow.h"
#include "notify/AppNotifier.h"
#include "ranking/PictureLoader.h"
#include "web/Hosts.h"
#include "widgets/ImageGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <variant>

namespace shangque {

namespace {

// The red used for the marked column and the blue used for the records column.
const QColor kMarkedColor(255, 0, 0);
const QColor kRecordColor(0, 0, 255);
// Pictures are scaled to fit this square, keeping their aspect ratio.
constexpr int kPictureSize = 58;

} // namespace

// Rows of a look-up, from its worker to the page.
class CompetitorPage::LookupRelay : public CompetitorLookupSink {
public:
    // The event that marks the end of a look-up; FlushLookup re-enables the buttons and completes
    // a resume when it sees it.
    struct Finished { };
    using Event = std::variant<CompetitorRow, Finished>;

    explicit LookupRelay(CompetitorPage* page)
        : m_queue(page, [page] { page->FlushLookup(); })
    {
    }
    // Each row and the finish event go through the queue in the order the worker sent them.
    void RowLookedUp(CompetitorRow row) override { m_queue.Post(std::move(row)); }
    void LookupFinished() override { m_queue.Post(Finished {}); }
    std::vector<Event> Take() { return m_queue.Take(); }

private:
    UiEventQueue<Event> m_queue;
};

// Samples, messages and summaries of the refreshes, from their worker to the page.
class CompetitorPage::RefreshRelay : public CompetitorRefreshSink {
public:
    using Event = std::variant<CompetitorSampleEvent, std::string, RefreshSummary>;

    RefreshRelay(CompetitorPage* page, AppNotifier* notifier)
        : m_queue(page, [page] { page->FlushRefresh(); })
        , m_notifier(notifier)
    {
    }
    // Growth is tested on the worker as each sample is stored, using the notifier's current
    // threshold.
    void SampleStored(const CompetitorSampleEvent& sample) override
    {
        // a stored sample whose growth since the previous one reaches the threshold
        if (auto grown = GrowthOf(sample, m_notifier->CompetitorGrowth()))
            m_grown.push_back(std::move(*grown));
        m_queue.Post(sample);
    }
    void Message(const std::string& text) override { m_queue.Post(text); }
    // All growths of one refresh go out as a single notification; std::exchange posts them and
    // leaves m_grown empty for the next refresh.
    void RefreshFinished(const RefreshSummary& summary) override
    {
        if (!m_grown.empty())
            m_notifier->Post(NotifyEventKind::Competitors, CompetitorGrowthMessage(std::exchange(m_grown, {})));
        m_queue.Post(summary);
    }
    std::vector<Event> Take() { return m_queue.Take(); }

private:
    UiEventQueue<Event> m_queue;
    AppNotifier* m_notifier;
    std::vector<CompetitorGrowth> m_grown; // the refresh's worker
};

CompetitorPage::CompetitorPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_monitor(std::make_unique<CompetitorMonitor>())
{
    // The relays are shared pointers and are handed to the monitor's start calls.
    m_lookupRelay = std::make_shared<LookupRelay>(this);
    m_refreshRelay = std::make_shared<RefreshRelay>(this, &AppNotifier::Of(context));
    m_pictures = new PictureLoader(3, this);
    BuildControls();
    // A database error is shown through a queued call, so the message appears once construction is
    // over.
    const MonitorOutcome ensured = m_monitor->EnsureDatabase();
    if (!ensured.ok)
        QTimer::singleShot(0, this, [this, message = ensured.message] { ShowMessage(Q(message)); });
    // m_clockTimer is created in BuildControls with a one-second interval, so BuildControls has to
    // run before this line.
    m_clockTimer->start();
    // after the main window restored the boxes (the interval among them)
    QTimer::singleShot(0, this, &CompetitorPage::ResumeLastMonitoring);
}

CompetitorPage::~CompetitorPage()
{
    // The explicit reset runs before any member is destroyed, so the workers stop while the
    // relays, grid and timers still exist.
    m_monitor.reset(); // stops the workers and waits for them; their late events find no page
}

void CompetitorPage::BuildControls()
{
    // Sets the object name and returns the widget with its own type, so each control is created
    // and named in one expression.
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromUtf8(name));
        return widget;
    };
    m_goodsIds = named(new QPlainTextEdit(this), "编辑框2对手监控2宝贝id");
    auto* paste = named(new QPushButton(QStringLiteral("粘贴"), this), "按钮2对手监控2粘贴");
    m_queryButton = named(new QPushButton(QStringLiteral("查询"), this), "按钮2对手监控2查询");
    auto* shopGoods = named(new QPushButton(QStringLiteral("按店铺取id"), this), "按钮2对手监控2按店铺取id");
    m_monitorAllButton = named(new QPushButton(QStringLiteral("全部监控"), this), "按钮2对手监控2全部监控");
    m_historyButton = named(new QPushButton(QStringLiteral("监控历史"), this), "按钮2对手监控2监控历史");
    m_interval = named(
        new QLineEdit(QString::number(CompetitorMonitor::kDefaultIntervalMinutes), this), "编辑框2对手监控2监控间隔");
    m_interval->setMaximumWidth(50);

    m_grid = named(new ImageGrid(this), "高级表格2对手监控2宝贝");
    const QStringList captions = QTexts(CompetitorRow::Captions());
    // One column width for each caption, in caption order.
    m_grid->SetColumns(captions, { 30, 60, 70, 60, 60, 80, 60, 50, 60, 60, 78 });
    m_grid->SetRowHeight(60);
    m_grid->horizontalHeader()->setFixedHeight(30);

    auto* left = new QVBoxLayout;
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(new QLabel(QStringLiteral("宝贝id:(一行一个)"), this));
    idRow->addStretch();
    idRow->addWidget(paste);
    left->addLayout(idRow);
    left->addWidget(m_goodsIds, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_queryButton);
    buttons->addWidget(shopGoods);
    left->addLayout(buttons);
    auto* monitorButtons = new QHBoxLayout;
    monitorButtons->addWidget(m_monitorAllButton);
    monitorButtons->addWidget(m_historyButton);
    left->addLayout(monitorButtons);
    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(m_interval);
    intervalRow->addWidget(new QLabel(QStringLiteral("分钟监控一次销量"), this));
    intervalRow->addStretch();
    left->addLayout(intervalRow);
    for (const char* text :
        { "提示：监控功能需挂机，间隔时间最好不要小于30分钟", "提示：要监控的宝贝务必要点一下是否监控 空白 那里会打“√”",
            "1.日均销量越高或监控数据好，可以说明该连接越优秀，选款可以作为参考。\n\n"
            "2.单击右键有更多功能，同时监控数量不超过50个，避免拼多多封ip，数据异常。" }) {
        auto* hint = new QLabel(QString::fromUtf8(text), this);
        hint->setWordWrap(true);
        left->addWidget(hint);
    }
    m_health = named(new QLabel(this), "标签2对手监控2最近采样");
    m_status = named(new QLabel(this), "标签2对手监控2状态");
    for (QLabel* line : { m_health, m_status }) {
        line->setWordWrap(true);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    auto* results = new QWidget(this);
    auto* resultLayout = new QVBoxLayout(results);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->addWidget(m_grid, 1);
    resultLayout->addWidget(m_health);
    resultLayout->addWidget(m_status);
    PlaceBesideResults(this, left, 230, results);

    m_refreshTimer = new QTimer(this);
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    // Both timers pass the refresh relay, so whatever their ticks start reports to FlushRefresh.
    connect(m_refreshTimer, &QTimer::timeout, this, [this] { m_monitor->OnRefreshTick(m_refreshRelay); });
    connect(m_clockTimer, &QTimer::timeout, this, [this] { m_monitor->OnClockTick(m_refreshRelay); });
    // Typing in the box sets the period at once (restoring the saved text at start does not start the timer).
    connect(m_interval, &QLineEdit::textEdited, this, [this](const QString& text) {
        // SyncRefreshTimer then applies the new period and saves it with the marks.
        m_monitor->SetIntervalText(text.toStdString());
        SyncRefreshTimer();
    });

    connect(paste, &QPushButton::clicked, this, &CompetitorPage::PasteGoodsIds);
    connect(m_queryButton, &QPushButton::clicked, this, &CompetitorPage::Query);
    connect(shopGoods, &QPushButton::clicked, this, &CompetitorPage::OpenShopGoodsWindow);
    connect(m_monitorAllButton, &QPushButton::clicked, this, &CompetitorPage::MonitorAll);
    connect(m_historyButton, &QPushButton::clicked, this, &CompetitorPage::LoadHistory);
    connect(m_grid, &QTableView::clicked, this,
        [this](const QModelIndex& index) { CellClicked(index.row(), index.column()); });

    // Every action in the menu works on the grid's current row, checked through SelectedRow.
    m_menu = m_grid->contextMenu();
    m_menu->addAction(QStringLiteral("复制id"), this, &CompetitorPage::CopyGoodsId);
    m_menu->addAction(QStringLiteral("打开连接"), this, &CompetitorPage::OpenGoodsPage);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("删除当前行"), this, &CompetitorPage::DeleteRow);
    m_menu->addAction(QStringLiteral("删除监控记录"), this, &CompetitorPage::DeleteRecords);
    m_menu->addAction(QStringLiteral("清空"), this, &CompetitorPage::ClearGrid);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("复制全部"), this, &CompetitorPage::CopyAll);
}

// ---- look-ups --------------------------------------------------------------------------------------------

void CompetitorPage::Query()
{
    // PrepareQuery returns the cleaned text, the ids and an optional message. The box gets the
    // cleaned text, with line ends normalised, even when the message stops the query.
    const CompetitorQuery query = CompetitorMonitor::PrepareQuery(m_goodsIds->toPlainText().toStdString());
    m_goodsIds->setPlainText(Q(query.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    if (!query.message.empty()) {
        ShowMessage(Q(query.message));
        return;
    }
    // The refresh timer is armed from the interval box before the look-up starts.
    m_monitor->ArmRefreshTimer(m_interval->text().toStdString());
    SyncRefreshTimer();
    StartLookup(query.ids);
}

void CompetitorPage::LoadHistory()
{
    m_monitor->ArmRefreshTimer(m_interval->text().toStdString());
    SyncRefreshTimer();
    StartLookup(m_monitor->HistoryIds());
}

// Returns false and changes nothing when there are no ids or the monitor does not start a look-up.
bool CompetitorPage::StartLookup(std::vector<std::string> ids)
{
    if (ids.empty() || !m_monitor->StartLookup(std::move(ids), m_lookupRelay))
        return false;
    m_lookupFailures = 0;
    m_firstLookupFailure.clear();
    if (m_backoff.Refusals() == 0) // a back-off stays in view until a pass succeeds
        ShowStatus({}, false);
    // Both buttons stay disabled until FlushLookup handles the Finished event.
    m_queryButton->setEnabled(false);
    m_historyButton->setEnabled(false);
    return true;
}

void CompetitorPage::FlushLookup()
{
    for (LookupRelay::Event& event : m_lookupRelay->Take()) {
        if (auto* row = std::get_if<CompetitorRow>(&event)) {
            // The grid row is built from the monitor's last row, which keeps grid rows, monitor
            // rows and m_rowKeys in the same order.
            const int index = m_monitor->AddGoodsRow(*row);
            AppendRow(m_monitor->Rows().back());
            // The post-increment keeps only the first failure's text. With three failures the
            // status becomes "3个宝贝查询失败，" followed by that first text.
            if (!row->failure.empty() && m_lookupFailures++ == 0)
                m_firstLookupFailure = QStringLiteral("宝贝id ") + Q(row->goods_id) + QStringLiteral(" 查询失败：")
                    + Q(row->failure);
            // resuming: the goods marked at the last exit are marked again
            if (m_resuming && std::find(m_resumeIds.begin(), m_resumeIds.end(), row->goods_id) != m_resumeIds.end()
                && !m_monitor->Rows()[index].marked) {
                // Only rows that are not marked yet are toggled, so a row that comes back marked
                // is not unmarked.
                m_monitor->ToggleMonitor(index);
                ShowMarked(index);
            }
            continue;
        }
        m_queryButton->setEnabled(true);
        m_historyButton->setEnabled(true);
        QString status;
        if (m_lookupFailures > 0)
            status = m_lookupFailures == 1
                ? m_firstLookupFailure
                : QString::number(m_lookupFailures) + QStringLiteral("个宝贝查询失败，") + m_firstLookupFailure;
        // m_resuming is cleared before SaveWatchState, which returns early while it is set. The
        // saved period is restored, and refreshing starts only if at least one row ended up
        // marked.
        if (m_resuming) {
            m_resuming = false;
            m_monitor->SetRefreshPeriodMs(m_resumePeriodMs);
            SyncRefreshTimer();
            const int marked = static_cast<int>(m_monitor->MarkedIds().size());
            if (marked > 0)
                StartRefresh();
            const QString resumed = QString::fromUtf8(CompetitorMonitor::kResumedMessage) + QString::number(marked)
                + QStringLiteral("个宝贝");
            status = status.isEmpty() ? resumed : resumed + QStringLiteral("；") + status;
            SaveWatchState();
        }
        if (!status.isEmpty())
            ShowStatus(status, m_lookupFailures > 0);
    }
}

void CompetitorPage::ResumeLastMonitoring()
{
    const SettingsFile file = LoadAppSettings(m_context);
    const CompetitorWatchState state = CompetitorWatchState::Load(file);
    // Resuming is skipped when it is disabled, when nothing was marked, or when the grid already
    // has rows.
    if (!MonitorResume::Enabled(file) || state.marked.empty() || m_monitor->RowCount() > 0) {
        SaveWatchState(); // nothing runs now: nothing to continue at the next start either
        return;
    }
    // m_resuming then takes the result of StartLookup. If the look-up does not start, no Finished
    // event will come, and the flag would otherwise block every later save.
    m_resuming = true;
    m_resumeIds = state.marked;
    m_resumePeriodMs = state.period_ms;
    m_resuming = StartLookup(state.marked);
}

void CompetitorPage::SaveWatchState()
{
    if (m_resuming)
        return; // the marks of the last exit are still coming back
    SettingsFile file = AppSettingsFile(m_context);
    // When the settings file cannot be loaded, nothing is written.
    if (!file.Load())
        return;
    CompetitorWatchState state;
    state.marked = m_monitor->MarkedIds();
    state.period_ms = m_monitor->RefreshPeriodMs();
    const CompetitorWatchState before = CompetitorWatchState::Load(file);
    // Writes only on a change, so repeated SyncRefreshTimer calls with the same period and marks
    // do not rewrite the file.
    if (before.marked == state.marked && before.period_ms == state.period_ms)
        return;
    state.Store(file);
    file.Save();
}

void CompetitorPage::AppendRow(const CompetitorRow& row)
{
    std::vector<QString> texts;
    // The row's number is its 1-based position, one past the rows already in the grid.
    for (const std::string& cell : row.Cells(m_grid->RowCount() + 1))
        texts.push_back(Q(cell));
    // The picture cell gets no text; the picture is put in once it has loaded.
    texts[CompetitorRow::kPicture].clear();
    const int index = m_grid->AppendRows({ texts });
    // Keys count up from 1 and are never reused, not even after ClearGrid.
    const std::uint64_t key = ++m_nextKey;
    m_rowKeys.push_back(key);
    m_grid->SetText(index, CompetitorRow::kRecords, texts[CompetitorRow::kRecords], kRecordColor);
    ShowMarked(index);
    if (!row.picture_url.empty())
        m_pictures->Load(Q(row.picture_url), [this, key](const QPixmap& picture) {
            const int at = RowOfKey(key);
            if (at >= 0) // the whole picture, fitted into its cell
                m_grid->SetPicture(at, CompetitorRow::kPicture,
                    picture.scaled(kPictureSize, kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        });
}

int CompetitorPage::RowOfKey(std::uint64_t key) const
{
    const auto found = std::find(m_rowKeys.begin(), m_rowKeys.end(), key);
    return found == m_rowKeys.end() ? -1 : static_cast<int>(found - m_rowKeys.begin());
}

void CompetitorPage::ShowMarked(int row)
{
    // An out-of-range row is ignored, so callers can redraw rows without checking first.
    if (row < 0 || row >= m_monitor->RowCount())
        return;
    m_grid->SetText(row, CompetitorRow::kMarked,
        m_monitor->Rows()[row].marked ? QString::fromUtf8(CompetitorMonitor::kMarkedText) : QString(), kMarkedColor);
}

void CompetitorPage::Renumber()
{
    // After a removal, the number column reads 1 to n again.
    for (int row = 0; row < m_grid->RowCount(); ++row)
        m_grid->SetText(row, CompetitorRow::kNumber, QString::number(row + 1));
}

// ---- marking and sampling ----------------------------------------------------------------------------------

void CompetitorPage::CellClicked(int row, int column)
{
    // Clicks on rows without a goods id are ignored.
    if (row < 0 || row >= m_monitor->RowCount() || m_monitor->Rows()[row].goods_id.empty())
        return;
    if (column == CompetitorRow::kMarked) {
        const MonitorOutcome outcome = m_monitor->ToggleMonitor(row);
        ShowMarked(row);
        // The marks are saved before any refresh starts.
        SaveWatchState();
        if (outcome.start_refresh)
            StartRefresh();
        if (!outcome.message.empty())
            ShowMessage(Q(outcome.message));
    } else if (column == CompetitorRow::kRecords && m_monitor->OpenRecords(row)) {
        m_monitor->EnsureDatabase();
        const QString goodsId = Q(m_monitor->CurrentRecordGoods());
        // m_recordOpener, when it is set, replaces the sales record window.
        if (m_recordOpener)
            m_recordOpener(goodsId);
        else
            SalesRecordWindow::Open(goodsId, window());
    }
}

void CompetitorPage::MonitorAll()
{
    const MonitorOutcome outcome = m_monitor->MonitorAll();
    for (int row = 0; row < m_monitor->RowCount(); ++row)
        ShowMarked(row);
    SaveWatchState();
    if (outcome.start_refresh)
        StartRefresh();
    if (!outcome.message.empty())
        ShowMessage(Q(outcome.message));
}

void CompetitorPage::StartRefresh()
{
    m_monitor->StartRefresh(m_refreshRelay); // ignored while one runs
}

void CompetitorPage::FlushRefresh()
{
    for (RefreshRelay::Event& event : m_refreshRelay->Take()) {
        if (auto* sample = std::get_if<CompetitorSampleEvent>(&event)) {
            // Samples go only to m_sampleObserver; without one they are dropped.
            if (m_sampleObserver)
                m_sampleObserver(*sample);
        } else if (auto* summary = std::get_if<RefreshSummary>(&event)) {
            RefreshDone(*summary);
        } else {
            ShowMessage(Q(std::get<std::string>(event)));
        }
    }
}

void CompetitorPage::RefreshDone(const RefreshSummary& summary)
{
    // A refresh that did not run, or was stopped, leaves the health line and the back-off as they
    // were.
    if (!summary.ran || summary.stopped)
        return;
    m_health->setText(Q(summary.HealthText()));
    // The health line turns red when the refresh did not complete.
    m_health->setStyleSheet(summary.completed ? QString() : QStringLiteral("color: red;"));
    if (summary.refused) {
        // the platform wants a captcha or says "too frequent": wait longer, up to an hour, and say so once
        const auto wait = m_backoff.OnRefused();
        // With a period set, the timer restarts at the back-off wait instead of the merchant's
        // interval.
        const bool timed = m_monitor->RefreshPeriodMs() > 0;
        if (timed)
            m_refreshTimer->start(static_cast<int>(wait.count()));
        const std::string next = CompetitorMonitor::ClockTextAfter(wait);
        // without the refresh timer the next check is the merchant's (or midnight's): no time to promise
        ShowStatus(timed ? Q(CompetitorMonitor::RefusedText(next)) : QStringLiteral("平台要求验证：") + Q(summary.refusal),
            true);
        // The notification goes out only on the first refusal of a series; later refusals update
        // the status line only.
        if (m_backoff.Refusals() == 1)
            AppNotifier::Of(m_context).Post(
                NotifyEventKind::Competitors, CompetitorRefusedMessage(summary.refusal, timed ? next : std::string()));
        return;
    }
    // The first success after refusals ends the back-off and sets the timer back to the merchant's
    // interval.
    if (m_backoff.Refusals() > 0) { // back to the merchant's interval
        m_backoff.OnSuccess();
        SyncRefreshTimer();
        ShowStatus({}, false);
    }
}

void CompetitorPage::SyncRefreshTimer()
{
    const std::int64_t period = m_monitor->RefreshPeriodMs();
    // A changed period resets the back-off to that period as its base.
    if (period > 0 && period != m_backoff.Base().count())
        m_backoff.Reset(std::chrono::milliseconds(period)); // a new interval starts without back-off
    SaveWatchState();
    // A period of 0 or less stops periodic refreshing; the state has already been saved above.
    if (period <= 0) {
        m_refreshTimer->stop();
        return;
    }
    const std::int64_t interval = m_backoff.Interval().count();
    // The timer is restarted only when it is stopped or its interval differs, so repeated calls do
    // not restart a running countdown.
    if (!m_refreshTimer->isActive() || m_refreshTimer->interval() != interval)
        m_refreshTimer->start(static_cast<int>(interval));
}

// ---- the grid menu -----------------------------------------------------------------------------------------

int CompetitorPage::SelectedRow(const char* message)
{
    const int row = m_grid->CurrentRow();
    // Without a valid current row, the caller's message is shown and -1 is returned.
    if (row < 0 || row >= m_monitor->RowCount()) {
        ShowMessage(QString::fromUtf8(message));
        return -1;
    }
    return row;
}

void CompetitorPage::CopyGoodsId()
{
    const int row = SelectedRow(CompetitorMonitor::kNoSelectionMessage);
    if (row >= 0)
        QApplication::clipboard()->setText(Q(m_monitor->Rows()[row].goods_id));
}

void CompetitorPage::OpenGoodsPage()
{
    const int row = SelectedRow(CompetitorMonitor::kNoSelectionMessage);
    // Only rows whose id passes HasValidId open a page.
    if (row >= 0 && m_monitor->Rows()[row].HasValidId())
        OpenInShell(Q(Hosts::Get("mobile_web") + "/goods.html?goods_id=" + m_monitor->Rows()[row].goods_id));
}

void CompetitorPage::RemoveGridRow(int row)
{
    m_grid->RemoveRow(row);
    m_rowKeys.erase(m_rowKeys.begin() + row);
    Renumber();
}

void CompetitorPage::DeleteRow()
{
    const int row = SelectedRow(CompetitorMonitor::kNoSelectionMessage);
    if (row < 0)
        return;
    // The grid row goes only when the monitor deleted its row, which keeps the two lists the same
    // length.
    if (m_monitor->DeleteRow(row).ok)
        RemoveGridRow(row);
    SaveWatchState();
}

void CompetitorPage::DeleteRecords()
{
    const int row = SelectedRow(CompetitorMonitor::kNoRecordSelectionMessage);
    if (row < 0)
        return;
    // The key is taken now because the question is asynchronous and rows may be removed before it
    // is answered.
    const std::uint64_t key = m_rowKeys[row];
    auto agreed = [this, key] {
        const int at = RowOfKey(key); // the row may have moved while the question was open
        if (at < 0)
            return;
        const MonitorOutcome outcome = m_monitor->DeleteRecords(at);
        if (!outcome.ok) {
            ShowMessage(Q(outcome.message));
            return;
        }
        RemoveGridRow(at);
        SaveWatchState();
    };
    const QString question = QString::fromUtf8(CompetitorMonitor::kDeleteQuestion);
    // When the m_confirm hook is set, it asks the question instead of the message box.
    if (m_confirm) {
        m_confirm(question, agreed);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Question, QGuiApplication::applicationDisplayName(), question,
        QMessageBox::Ok | QMessageBox::Cancel, window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A window-modal box shown with open() does not start a nested event loop and deletes itself
    // when closed.
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QMessageBox::buttonClicked, this, [box, agreed](QAbstractButton* button) {
        if (box->standardButton(button) == QMessageBox::Ok)
            agreed();
    });
    box->open();
}

void CompetitorPage::ClearGrid()
{
    // Pending picture loads are cancelled first; any callback that still arrives finds no key and
    // does nothing.
    m_pictures->CancelAll();
    m_monitor->ClearGrid();
    m_grid->Clear();
    m_rowKeys.clear();
    // The emptied grid may change the period, and SyncRefreshTimer also saves the cleared marks.
    SyncRefreshTimer();
    if (m_backoff.Refusals() == 0)
        ShowStatus({}, false); // the failed look-ups it spoke of are gone
}

void CompetitorPage::CopyAll()
{
    m_grid->CopyGridToClipboard(true);
    ShowMessage(QStringLiteral("已复制好，请粘贴到Excel表格中"));
}

void CompetitorPage::PasteGoodsIds()
{
    // The clipboard text is appended after a newline, even when the box is empty.
    m_goodsIds->setPlainText(m_goodsIds->toPlainText() + QStringLiteral("\n") + QApplication::clipboard()->text());
}

void CompetitorPage::OpenShopGoodsWindow()
{
    ShopGoodsWindow::Open(m_context, window());
}

void CompetitorPage::ShowStatus(const QString& text, bool failure)
{
    m_status->setText(text);
    m_status->setStyleSheet(failure ? QStringLiteral("color: red;") : QString());
}

void CompetitorPage::ShowMessage(const QString& text)
{
    // When m_messageSink is set, it receives the text instead of a notice box.
    if (m_messageSink)
        m_messageSink(text);
    else
        NoticeBox(text, QGuiApplication::applicationDisplayName());
}

} // namespace shangque
