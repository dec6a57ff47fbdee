/*
 * Runs the after-sales tab: a login strip, the sound box, start and stop buttons and a ReportList
 * of new refund applications. One Relay, made in the constructor and reused by every start, takes
 * rows and pass summaries from AfterSalesWatcher's worker and queues them for Flush on the UI
 * thread. A QTimer calls Tick each period; Flush numbers and appends rows, plays the sound per
 * row, stops on an error answer and lets PaceWatcherTimer set the timer after refusals. A watch
 * running at the last exit resumes at start, or once the shop logs in.
 */
#include "monitor/RefundPage.h"

#include "frame/AppContext.h"
#include "frame/LoginLabels.h"
#include "frame/NoticeBox.h"
#include "frame/PageLayout.h"
#include "frame/QtText.h"
#include "frame/ShellOpen.h"
#include "frame/UiEventQueue.h"
#include "monitor/AfterSalesWatcher.h"
#include "monitor/MonitorAlertSound.h"
#include "monitor/WatchResume.h"
#include "monitor/WatcherPace.h"
#include "notify/AppNotifier.h"
#include "web/LoginStrip.h"
#include "web/PlatformSession.h"
#include "widgets/ReportList.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace shangque {

namespace {

constexpr const char* kHint
    = "提醒新的退款，及时拦截发货，避免浪费邮费和麻烦。注意已退货待处理不在此提醒。默认2分钟获取一次。";
constexpr const char* kReadMe
    = "必看提示：（功能测试中，如有遗漏请告知客服哦）\r\n\r\n1.只有软件开着的时候，会监控新增的售后订单；"
      "\r\n\r\n2.要看全部售后申请，请去后台查看核实哦。\r\n(请以拼多多后台为准)";

} // namespace

// Carries the watcher's events from its worker to the page, in batches on the UI thread.
class RefundPage::Relay : public AfterSalesSink {
public:
    // Exactly one of the two is set: RowAdded fills row, PassFinished fills finished.
    struct Event {
        std::optional<RefundRow> row;
        std::optional<AfterSalesPassSummary> finished;
    };

    // Unlike the group-order page there is no generation here; stale rows are told apart by the
    // watcher's own generation in Flush.
    Relay(RefundPage* page, AppNotifier* notifier)
        : m_queue(page, [page] { page->Flush(); })
        , m_notifier(notifier)
    {
    }
    void RowAdded(const RefundRow& row) override
    {
        m_new.push_back(row);
        m_queue.Post({ row, std::nullopt });
    }
    void PassFinished(const AfterSalesPassSummary& summary) override
    {
        // one alert per pass with the applications never alerted before (masked by the message)
        m_notifier->PostRefunds(std::exchange(m_new, {}));
        m_queue.Post({ std::nullopt, summary });
    }
    std::vector<Event> Take() { return m_queue.Take(); }

private:
    UiEventQueue<Event> m_queue;
    AppNotifier* m_notifier;
    std::vector<RefundRow> m_new; // the pass's worker
};

RefundPage::RefundPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_loginStrip(new LoginStrip(context, QStringLiteral("透明标签2登录状态2新退款提醒"),
          QStringLiteral("按钮2登录拼多多2新退款提醒"), QStringLiteral("登录拼多多"), this))
    , m_watcher(std::make_unique<AfterSalesWatcher>(context.session))
{
    m_relay = std::make_shared<Relay>(this, &AppNotifier::Of(context));
    m_sound = new MonitorAlertSound(MonitorAlertSound::Kind::AfterSales, this);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &RefundPage::Tick);
    BuildControls();
    // the watch that ran when the program ended starts again, as soon as the shop is logged in
    QTimer::singleShot(0, this, [this] {
        // Resumes only when the last run was watching and nothing is watching now.
        if (!WatchResume::Wanted(m_context, WatchResume::kRefunds) || m_watcher->Watching())
            return;
        if (LoggedIn()) {
            Resume();
            return;
        }
        m_status->setText(QStringLiteral("登录拼多多后将继续上次的退款监控"));
        // Without login the page waits for the login labels to change; the connection is kept so a
        // start or stop by hand can cancel the pending resume.
        m_resumeOnLogin = connect(&LoginLabels::Of(m_context), &LoginLabels::labelsChanged, this, [this] {
            if (!LoggedIn())
                return;
            // Disconnected before resuming, so later label changes cannot start the watch again.
            disconnect(m_resumeOnLogin);
            if (!m_watcher->Watching())
                Resume();
        });
    });
}

bool RefundPage::LoggedIn() const
{
    // Logged in only while the strip's label shows exactly kLoggedInText; any other text counts as
    // logged out.
    return m_loginStrip->label()->text() == QString::fromUtf8(PlatformSession::kLoggedInText);
}

void RefundPage::Resume()
{
    StartWatching();
    // The note is set only when the start succeeded; Flush shows it once, on the first finished
    // pass.
    if (m_watcher->Watching()) {
        m_note = QStringLiteral("已继续上次的监控");
        m_status->setText(m_note);
    }
}

RefundPage::~RefundPage()
{
    m_timer->stop();
    // The timer stops first so no Tick reaches a watcher being destroyed.
    m_watcher.reset(); // stops and joins a pass still running
}

void RefundPage::BuildControls()
{
    auto* hint = new QLabel(QString::fromUtf8(kHint), this);
    hint->setWordWrap(true);
    m_soundBox = new QCheckBox(QStringLiteral("有新的售后声音提醒"), this);
    m_soundBox->setObjectName(QStringLiteral("选择框2新退款提醒2声音提醒"));
    // Unlike the group-order page, the sound is on by default.
    m_soundBox->setChecked(true);
    m_startButton = new QPushButton(QString::fromUtf8(kIdleCaption), this);
    m_startButton->setObjectName(QStringLiteral("按钮2新退款提醒2监控"));
    m_stopButton = new QPushButton(QStringLiteral("停止"), this);
    m_stopButton->setObjectName(QStringLiteral("按钮2新退款提醒2停止"));
    auto* readMe = new QLabel(QString::fromUtf8(kReadMe).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
    readMe->setWordWrap(true);
    readMe->setStyleSheet(QStringLiteral("color:#c0392b"));
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("color:#c0392b"));

    m_list = new ReportList(this);
    m_list->setObjectName(QStringLiteral("超级列表框2新退款提醒2售后"));
    const QStringList captions = QTexts(AfterSalesWatcher::Captions());
    // Seven widths for the captions; column 5 holds the copied order number, column 4 the goods id
    // used by "打开链接".
    m_list->SetColumns(captions, { 42, 135, 60, 95, 62, 170, 62 });
    m_list->AddCopyAction(QStringLiteral("复制订单号"), 5);
    connect(m_list->AddAction(QStringLiteral("打开链接")), &QAction::triggered, this, [this] {
        const int row = m_list->CurrentRow();
        const QString goods = row >= 0 ? m_list->Cell(row, 4) : QString();
        // The link opens only for a non-empty, all-digit goods id.
        if (!goods.isEmpty() && goods.toStdString().find_first_not_of("0123456789") == std::string::npos)
            OpenInShell(Q(AfterSalesWatcher::GoodsPageUrl(goods.toStdString())));
    });
    m_list->AddExportAction();
    connect(m_list->AddAction(QStringLiteral("清空")), &QAction::triggered, this, &RefundPage::ClearList);

    auto* left = new QVBoxLayout;
    left->addWidget(hint);
    left->addWidget(m_loginStrip);
    left->addWidget(m_soundBox);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_startButton);
    buttons->addWidget(m_stopButton);
    left->addLayout(buttons);
    left->addWidget(readMe);
    left->addWidget(m_status);
    left->addStretch(1);
    PlaceBesideResults(this, left, 260, m_list);

    connect(m_startButton, &QPushButton::clicked, this, &RefundPage::StartWatching);
    connect(m_stopButton, &QPushButton::clicked, this, &RefundPage::StopWatching);
}

bool RefundPage::IsWatching() const
{
    return m_watcher->Watching();
}

void RefundPage::StartWatching()
{
    // Login is checked before anything else; a manual start while logged out changes nothing.
    if (!LoggedIn()) {
        ShowMessage(QString::fromUtf8(AfterSalesWatcher::kNotLoggedInMessage));
        return;
    }
    disconnect(m_resumeOnLogin); // started by hand: nothing left to resume
    const AfterSalesWatcher::StartResult start = m_watcher->Start(m_relay);
    if (!start.ok) {
        ShowMessage(Q(start.message));
        return;
    }
    m_status->clear();
    m_note.clear();
    // Only the start button is disabled; the stop button is enabled in every state.
    m_startButton->setText(QString::fromUtf8(kBusyCaption));
    m_startButton->setEnabled(false);
    // The backoff starts from the watcher's fixed period, and the timer runs at it until a
    // refusal.
    m_backoff.Reset(std::chrono::milliseconds(AfterSalesWatcher::kPeriodMs));
    m_timer->start(AfterSalesWatcher::kPeriodMs);
    WatchResume::Note(m_context, WatchResume::kRefunds, true);
}

void RefundPage::StopWatching()
{
    // A pending resume-on-login is cancelled, so a merchant who stopped is not restarted by a
    // later login.
    disconnect(m_resumeOnLogin);
    // Read before stopping, so the resume mark is cleared only when something was running.
    const bool watching = m_watcher->Watching() || m_timer->isActive();
    m_timer->stop();
    m_watcher->Stop();
    m_startButton->setText(QString::fromUtf8(kIdleCaption));
    m_startButton->setEnabled(true);
    if (watching)
        WatchResume::Note(m_context, WatchResume::kRefunds, false);
}

void RefundPage::ClearList()
{
    // rows of a running pass that are still on their way belong to the list before "清空": they are dropped
    // (the next pass lists them again)
    m_watcher->Clear();
    m_list->Clear();
}

void RefundPage::Tick()
{
    m_watcher->Tick();
}

void RefundPage::Flush()
{
    // Rows of one batch are collected and appended together.
    std::vector<std::vector<QString>> rows;
    int sounds = 0;
    std::optional<AfterSalesPassSummary> finished;
    // Read once; rows from before the last "清空" carry an older generation and are skipped.
    const std::uint64_t generation = m_watcher->Generation();
    for (Relay::Event& event : m_relay->Take()) {
        if (event.row && event.row->generation != generation)
            continue; // taken before "清空"
        if (event.row) {
            std::vector<QString> cells;
            for (const std::string& cell : event.row->Cells())
                cells.push_back(Q(cell));
            // Column 0 becomes the running number: with 5 rows listed, a batch of two gets 6 and
            // 7.
            cells[0] = QString::number(m_list->RowCount() + static_cast<int>(rows.size()) + 1);
            rows.push_back(std::move(cells));
            ++sounds;
        } else if (event.finished) {
            finished = event.finished;
        }
    }
    if (!rows.empty())
        m_list->AppendRows(rows);
    // One play per new row, only with the box ticked.
    if (m_soundBox->isChecked())
        for (int i = 0; i < sounds; ++i)
            m_sound->Play();
    if (!finished)
        return;
    // An error answer ends the watch as if stopped by hand, then shows the message in the status
    // and a box.
    if (finished->error_answer) {
        StopWatching();
        m_status->setText(Q(finished->message));
        ShowMessage(Q(finished->message));
        return;
    }
    // a failed pass is said in red; the next pass tries again, later when the platform refused
    QStringList lines;
    if (!m_note.isEmpty())
        lines << std::exchange(m_note, {}); // the resumed watch says so through its first pass
    // The message is shown for an incomplete pass, and for a complete one that was capped.
    if (!finished->completed || finished->capped)
        lines << Q(finished->message);
    const QString pace = PaceWatcherTimer(m_context, NotifyEventKind::Refunds, m_backoff, *m_timer, finished->refused,
        finished->completed, "新退款提醒", finished->message);
    if (!pace.isEmpty())
        lines << pace;
    // The status is replaced on every finished pass, so an empty list of lines clears an earlier
    // failure.
    m_status->setText(lines.join(QLatin1Char('\n')));
}

void RefundPage::ShowMessage(const QString& text)
{
    if (m_messageSink)
        m_messageSink(text);
    else
        NoticeBox(text, QGuiApplication::applicationDisplayName());
}

} // namespace shangque
