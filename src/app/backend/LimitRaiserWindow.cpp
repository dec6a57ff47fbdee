/*
 * Runs the limit-raising window. The controls feed a LimitRaiser that works on its own threads.
 * The raiser reports back through a Relay, which queues each report as an event and has the window
 * apply the queued batch on the UI thread in Flush. The boxes reach the raiser through PushInput
 * whenever an edit ends or a box is ticked; StartRun checks them, saves the window's settings and
 * starts the loop. The window keeps its own Idle/Running/Stopping state, moved by StartRun,
 * StopRun and the loop's end. That state decides the "开始" button and the runningChanged signal,
 * and one instance is kept in g_window for Open to reuse.
 */
#include "backend/LimitRaiserWindow.h"

#include "backend/JournalWindow.h"
#include "backend/LimitRaiser.h"
#include "backend/LimitRaiserAlert.h"
#include "frame/AppContext.h"
#include "frame/NoticeBox.h"
#include "frame/QtText.h"
#include "frame/SettingsBinding.h"
#include "frame/UiEventQueue.h"
#include "notify/AppNotifier.h"
#include "util/Money.h"
#include "widgets/ReportList.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <variant>

namespace shangque {

namespace {

// A QPointer, so it reads null once the window is destroyed and the next Open builds a new window
// instead of using a dangling pointer.
QPointer<LimitRaiserWindow> g_window;

} // namespace

// Carries the raiser's events from its workers to the window, in batches, on the UI thread.
class LimitRaiserWindow::Relay : public LimitRaiserSink {
public:
    // Each struct is one kind of report. Tables holds both tables by value, so the posted event
    // keeps its own copy of what the worker read.
    struct Tables {
        PlanTable search;
        PlanTable scene;
    };
    struct Notice {
        std::string text;
    };
    struct PassStart { };
    struct LoopEnd {
        std::string failure;
    };
    // Keeps the wait as whole seconds; Flush shows it in minutes, 300 s as "5分钟后重试" and 90 s as
    // "1.5分钟后重试".
    struct Retry {
        std::string failure;
        long long seconds = 0;
    };
    using Event = std::variant<Tables, Notice, PassStart, RaisePass, LoopEnd, Retry>;

    // The queue's callback runs Flush on the window, and Flush takes every event posted so far, so
    // several reports are applied as one batch.
    explicit Relay(LimitRaiserWindow* window)
        : m_queue(window, [window] { window->Flush(); })
    {
    }

    void TablesRead(const PlanTable& search, const PlanTable& scene) override
    {
        m_queue.Post(Tables { search, scene });
    }
    void PassStarted() override { m_queue.Post(PassStart {}); }
    // The RaisePass itself is one of the Event alternatives, so it is posted as it is, without a
    // wrapper struct.
    void PassEnded(const RaisePass& pass) override { m_queue.Post(pass); }
    void Message(const std::string& text) override { m_queue.Post(Notice { text }); }
    void LoopEnded(const std::string& failure) override { m_queue.Post(LoopEnd { failure }); }
    void Retrying(const std::string& failure, std::chrono::seconds wait) override
    {
        m_queue.Post(Retry { failure, static_cast<long long>(wait.count()) });
    }

    std::vector<Event> Take() { return m_queue.Take(); }

private:
    UiEventQueue<Event> m_queue;
};

// m_raiser is made in the initializer list because PushInput, which the boxes are connected to and
// which ends the constructor, calls it. PushInput runs after the saved window state is restored,
// so the raiser starts with the restored boxes rather than the defaults.
LimitRaiserWindow::LimitRaiserWindow(AppContext& context, QWidget* owner)
    : QWidget(owner, Qt::Window)
    , m_context(context)
    , m_raiser(std::make_unique<LimitRaiser>(*context.session))
{
    setObjectName(QStringLiteral("窗口2计划自动加价"));
    setWindowTitle(Q(LimitRaiser::kTitle));
    resize(1020, 560);
    BuildControls();
    m_relay = std::make_shared<Relay>(this);
    SettingsBinding::RestoreWindow(this, false, m_context.settingsPath);
    PushInput();
}

LimitRaiserWindow::~LimitRaiserWindow()
{
    // Done in the body so the raiser ends while m_relay and the child widgets still exist. Left to
    // member destruction, m_relay, declared after m_raiser, would be released before it.
    m_raiser.reset(); // stops the run; a write already sent is answered first
}

LimitRaiserWindow* LimitRaiserWindow::Open(AppContext& context, QWidget* owner)
{
    // An existing window is reused with its boxes as they are; only a new window restores them
    // from the settings.
    if (!g_window)
        g_window = new LimitRaiserWindow(context, owner);
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
    // Every Open reads the tables again, also when the window was only hidden.
    g_window->Refresh();
    return g_window;
}

LimitRaiserWindow* LimitRaiserWindow::Existing()
{
    return g_window;
}

void LimitRaiserWindow::BuildControls()
{
    // Sets the object name and hands back the same pointer type, so each control is created, named
    // and stored in one statement.
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromUtf8(name));
        return widget;
    };
    m_amount = named(new QLineEdit(this), "编辑框2计划自动加价2加价");
    // The interval starts at 300 seconds until a saved value is restored.
    m_interval = named(new QLineEdit(QStringLiteral("300"), this), "编辑框2计划自动加价2间隔");
    m_search = named(new QCheckBox(QStringLiteral("搜索推广"), this), "选择框2计划自动加价2搜索推广");
    m_scene = named(new QCheckBox(QStringLiteral("场景推广"), this), "选择框2计划自动加价2场景推广");
    m_ceiling = named(new QLineEdit(this), "编辑框2计划自动加价2最高限额");
    m_ceiling->setPlaceholderText(QStringLiteral("不限"));
    m_ceiling->setMaximumWidth(120);
    m_neverLower = named(new QCheckBox(QStringLiteral("只加不减"), this), "选择框2计划自动加价2只加不减");
    m_neverLower->setToolTip(QStringLiteral("不降低比新限额更高的计划限额"));
    m_start = named(new QPushButton(QStringLiteral("开始"), this), "按钮2计划自动加价2开始");
    m_stop = named(new QPushButton(QStringLiteral("停止"), this), "按钮2计划自动加价2停止");
    m_refresh = named(new QPushButton(QStringLiteral("刷新"), this), "按钮2计划自动加价2刷新");
    m_hide = named(new QPushButton(QStringLiteral("隐藏"), this), "按钮2计划自动加价2隐藏");
    m_amount->setMaximumWidth(120);
    m_interval->setMaximumWidth(120);

    QStringList captions;
    for (const char* caption : PlanTableCaptions())
        captions << QString::fromUtf8(caption);
    // One width per column, in the order PlanTableCaptions gives.
    const QList<int> widths { 40, 140, 48, 82, 62, 58, 82, 92, 52, 52, 112, 102, 48 };
    m_tabs = named(new QTabWidget(this), "选择夹2计划自动加价");
    m_searchTable = named(new ReportList(this), "超级列表框2计划自动加价2搜索");
    m_sceneTable = named(new ReportList(this), "超级列表框2计划自动加价2场景");
    for (ReportList* list : { m_searchTable, m_sceneTable }) {
        list->SetColumns(captions, widths);
        // With no column given, the rule covers every column, so all of them sort as numbers;
        // columns 1 and 8 are then set to sort as text.
        list->SetSortRule(SortKind::Number, false);
        list->SetSortRule(SortKind::Text, true, true, 1);
        list->SetSortRule(SortKind::Text, true, true, 8);
        list->AddExportAction();
    }
    m_tabs->addTab(m_searchTable, QStringLiteral("搜索"));
    m_tabs->addTab(m_sceneTable, QStringLiteral("场景"));
    m_status = named(new QLabel(this), "标签2计划自动加价2状态");

    auto* inputs = new QHBoxLayout;
    auto* amountColumn = new QVBoxLayout;
    amountColumn->addWidget(new QLabel(QStringLiteral("限额：在实时消耗上加价(元)："), this));
    amountColumn->addWidget(m_amount);
    auto* intervalColumn = new QVBoxLayout;
    intervalColumn->addWidget(new QLabel(QStringLiteral("间隔多久加一次(秒)："), this));
    intervalColumn->addWidget(m_interval);
    auto* kinds = new QVBoxLayout;
    kinds->addWidget(m_search);
    kinds->addWidget(m_scene);
    auto* ceilingColumn = new QVBoxLayout;
    ceilingColumn->addWidget(new QLabel(QStringLiteral("最高限额(元)："), this));
    ceilingColumn->addWidget(m_ceiling);
    inputs->addLayout(amountColumn);
    inputs->addSpacing(12);
    inputs->addLayout(intervalColumn);
    inputs->addSpacing(12);
    inputs->addLayout(kinds);
    inputs->addSpacing(12);
    inputs->addLayout(ceilingColumn);
    inputs->addWidget(m_neverLower, 0, Qt::AlignBottom);
    inputs->addSpacing(12);
    auto* journal = named(new QPushButton(QStringLiteral("操作记录"), this), "按钮2计划自动加价2操作记录");
    for (QPushButton* button : { m_start, m_stop, m_refresh, m_hide, journal })
        inputs->addWidget(button);
    // Opens the one journal window, or raises it, with this window as its owner.
    connect(journal, &QPushButton::clicked, this, [this] { JournalWindow::Open(this); });
    inputs->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(Q(LimitRaiser::kTitle), this);
    title->setWordWrap(true);
    layout->addWidget(title);
    layout->addLayout(inputs);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(m_status);

    // taken when the editing ends: "50" → "30" never passes "3" to a pass that starts in between
    for (QLineEdit* box : { m_amount, m_interval, m_ceiling })
        connect(box, &QLineEdit::editingFinished, this, &LimitRaiserWindow::PushInput);
    for (QCheckBox* box : { m_search, m_scene, m_neverLower })
        connect(box, &QCheckBox::toggled, this, &LimitRaiserWindow::PushInput);
    connect(m_start, &QPushButton::clicked, this, &LimitRaiserWindow::StartRun);
    connect(m_stop, &QPushButton::clicked, this, &LimitRaiserWindow::StopRun);
    connect(m_refresh, &QPushButton::clicked, this, &LimitRaiserWindow::Refresh);
    // Hiding goes straight to QWidget::hide and sends no close event, so closeEvent is not reached
    // and the run keeps going.
    connect(m_hide, &QPushButton::clicked, this, &QWidget::hide);
}

// The boxes as they read now: the run takes them at its next pass (amount) or wait (interval).
void LimitRaiserWindow::PushInput()
{
    m_raiser->UpdateInput({ m_amount->text().toStdString(), m_interval->text().toStdString(), m_search->isChecked(),
        m_scene->isChecked(), m_ceiling->text().toStdString(), m_neverLower->isChecked() });
}

void LimitRaiserWindow::StartRun()
{
    if (m_state != State::Idle)
        return;
    // Pushing first makes the check and the run see what the boxes show now, even if no edit has
    // ended since.
    PushInput();
    // CheckInput fills message when an input is unusable; then nothing is saved or started and the
    // state stays Idle.
    const RaiseSettings settings = LimitRaiser::CheckInput(m_raiser->Input());
    if (!settings.message.empty()) {
        ShowMessage(Q(settings.message));
        return;
    }
    // Saved only after the check passes, so rejected input is never written to the settings file.
    SettingsBinding::SaveWindow(this, false, {}, m_context.settingsPath);
    // Any outcome but Started leaves the state Idle and shows the raiser's own message.
    const LimitRaiser::StartResult result = m_raiser->Start(m_relay);
    if (result.outcome != LimitRaiser::StartOutcome::Started) {
        ShowMessage(Q(result.message));
        return;
    }
    // Taken at the start because the alert at the loop's end must name the shop this run works on,
    // not whichever shop is logged in by then.
    m_runShopId = Q(m_context.session->MallId());
    m_runShopName = Q(m_context.session->MallName());
    SetState(State::Running);
}

void LimitRaiserWindow::StopRun()
{
    if (m_state != State::Running)
        return;
    m_raiser->Stop();
    SetState(State::Stopping); // until the loop reports its end: "开始" cannot make a second loop
}

void LimitRaiserWindow::Refresh()
{
    // The tables come back through the relay as a Tables event and are shown by Flush.
    if (!m_raiser->StartRefresh(m_relay))
        return; // a pass (or a refresh) is reading the tables already
}

void LimitRaiserWindow::SetState(State state)
{
    // runningChanged fires only when Running() flips. Idle→Running emits true, Running→Stopping
    // emits nothing since both count as running, and Stopping→Idle emits false.
    const bool wasRunning = Running();
    m_state = state;
    // Only Idle lets "开始" be clicked; its caption names the other two states.
    m_start->setEnabled(state == State::Idle);
    m_start->setText(state == State::Idle ? QStringLiteral("开始")
            : state == State::Running     ? QStringLiteral("运行中")
                                          : QStringLiteral("停止中"));
    if (wasRunning != Running())
        emit runningChanged(Running());
}

void LimitRaiserWindow::Flush()
{
    // PassStart disables "刷新" and the pass's end (a RaisePass event) enables it again, so "刷新"
    // stays off for the length of each pass.
    for (Relay::Event& event : m_relay->Take()) {
        if (auto* tables = std::get_if<Relay::Tables>(&event))
            ShowTables(tables->search, tables->scene);
        else if (auto* message = std::get_if<Relay::Notice>(&event))
            ShowMessage(Q(message->text));
        else if (std::holds_alternative<Relay::PassStart>(event))
            m_refresh->setEnabled(false);
        else if (auto* pass = std::get_if<RaisePass>(&event))
            PassEnded(*pass);
        else if (auto* end = std::get_if<Relay::LoopEnd>(&event))
            LoopEnded(Q(end->failure));
        else if (auto* retry = std::get_if<Relay::Retry>(&event))
            m_status->setText(QStringLiteral("%1，%2分钟后重试").arg(Q(retry->failure)).arg(retry->seconds / 60.0));
    }
}

void LimitRaiserWindow::ShowTables(const PlanTable& search, const PlanTable& scene)
{
    for (const PlanTable* table : { &search, &scene }) {
        // The list is chosen by the table's kind, not by its position in the call.
        ReportList* list = table->kind == PlanKind::Search ? m_searchTable : m_sceneTable;
        std::vector<std::vector<QString>> rows;
        int number = 0;
        for (const PlanTableRow& row : table->rows) {
            std::vector<QString> cells;
            // Row numbers count from 1 within each table, because ++number hands the first row 1.
            for (const std::string& cell : row.Cells(++number))
                cells.push_back(Q(cell));
            rows.push_back(std::move(cells));
        }
        // Clear and then AppendRows replaces the whole list with the new reading.
        list->Clear();
        list->AppendRows(rows);
    }
}

void LimitRaiserWindow::PassEnded(const RaisePass& pass)
{
    m_refresh->setEnabled(true);
    // Written and Kept plans are counted and Skipped plans are listed by name with their reason;
    // any other status adds nothing to the text.
    int written = 0;
    int kept = 0;
    QStringList skipped;
    for (const PlanLimitResult& plan : pass.plans) {
        if (plan.status == PlanLimitResult::Status::Written)
            ++written;
        else if (plan.status == PlanLimitResult::Status::Skipped)
            skipped << Q(plan.name) + QStringLiteral("（") + Q(plan.result) + QStringLiteral("）");
        else if (plan.status == PlanLimitResult::Status::Kept)
            ++kept;
    }
    // With 3 plans written, 1 kept and plan A skipped for reason R, the text reads "上次加价：<now>，已修改
    // 3 个计划，保留 1 个计划的限额；未修改：A（R）".
    QString text = QStringLiteral("上次加价：%1，已修改 %2 个计划")
                       .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                       .arg(written);
    if (kept > 0)
        text += QStringLiteral("，保留 %1 个计划的限额").arg(kept);
    if (!skipped.isEmpty())
        text += QStringLiteral("；未修改：") + skipped.join(QStringLiteral("、"));
    // A pass ended by "停止" is not reported as a failure; only a pass that failed by itself adds
    // its message.
    if (!pass.ok && !pass.stopped)
        text += QStringLiteral("；已停止：") + Q(pass.message);
    m_status->setText(text);
}

void LimitRaiserWindow::LoopEnded(const QString& failure)
{
    // Back to Idle first, whatever ended the loop, so "开始" works again and runningChanged(false)
    // is sent.
    SetState(State::Idle);
    if (failure.isEmpty()) // "停止", or the window closed
        return;
    // Unattended runs must not end silently: the merchant hears of it wherever the alerts go.
    AppNotifier::Of(m_context).Post(NotifyEventKind::LimitRaiser,
        LimitRaiserStoppedMessage(m_runShopId.toStdString(), m_runShopName.toStdString(), failure.toStdString()));
}

// Only Running is stopped here; Stopping already waits for the loop's end, and Idle has nothing to
// stop.
void LimitRaiserWindow::closeEvent(QCloseEvent* event)
{
    // Closing (unlike "隐藏") ends the run; the window itself stays for the next Open.
    if (m_state == State::Running)
        StopRun();
    event->accept();
}

void LimitRaiserWindow::ShowMessage(const QString& text)
{
    // A message sink, when one is set, takes the messages in place of the notice box.
    if (m_messageSink)
        m_messageSink(text);
    else
        NoticeBox(text, QGuiApplication::applicationDisplayName());
}

} // namespace shangque
