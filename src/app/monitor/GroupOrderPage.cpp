/*
 * Runs the group-order tab: the form and picture box on the left, a ReportList of rows beside
 * them. StartWatching checks the interval and shop id, may start RefundPage's after-sales watch,
 * then starts GroupOrderWatcher with a new Relay tied to a fresh generation and a QTimer whose
 * timeout calls Tick. The watcher's worker calls the Relay, which queues events through
 * UiEventQueue; its callback, Flush, applies them to the list and status on the UI thread and lets
 * PaceWatcherTimer set the timer after a cycle. StopWatching and the destructor move the
 * generation on, so batches and shop-name fetches of an ended watch are ignored.
 */
#include "monitor/GroupOrderPage.h"

#include "frame/AppContext.h"
#include "frame/BackgroundTask.h"
#include "frame/LoginLabels.h"
#include "frame/NoticeBox.h"
#include "frame/PageLayout.h"
#include "frame/QtText.h"
#include "frame/ShellOpen.h"
#include "frame/UiEventQueue.h"
#include "monitor/GroupOrderWatcher.h"
#include "monitor/MonitorAlertSound.h"
#include "monitor/RefundPage.h"
#include "monitor/WatchResume.h"
#include "monitor/WatcherPace.h"
#include "notify/AppNotifier.h"
#include "util/Text.h"
#include "widgets/ReportList.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <optional>
#include <utility>

namespace shangque {

namespace {

// Side in pixels of the picture box, and the square a fetched picture is scaled to fit.
constexpr int kPictureSize = 180;

// True only for a non-empty run of ASCII digits: "123" passes, "" and "12a" fail; ids are checked
// with it before they go into a page address or the clipboard.
bool IsDigits(const QString& text)
{
    return !text.isEmpty() && text.toStdString().find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

// Carries one watch's events from its worker to the page, in batches on the UI thread.
class GroupOrderPage::Relay : public GroupOrderSink {
public:
    // One queued item; kind says which field counts: Row uses row, Failed uses text, Finished uses
    // summary, Started none.
    struct Event {
        enum Kind { Started, Row, Failed, Finished } kind = Row;
        GroupOrderRow row = {};
        std::string text = {};
        GroupOrderCycleSummary summary = {};
    };

    // The queue's callback carries the generation this relay was made for, so Flush can tell a
    // stopped watch's batches from the current one's.
    Relay(GroupOrderPage* page, std::uint64_t generation, AppNotifier* notifier)
        : m_queue(page, [page, generation] { page->Flush(generation); })
        , m_notifier(notifier)
    {
    }
    // Empties the cycle's list of new rows before the page hears that a cycle began.
    void CycleStarted(const std::string&) override
    {
        m_new.clear();
        m_queue.Post({ Event::Started });
    }
    // Each row is kept for the cycle's single alert as well as sent to the page.
    void RowAdded(const GroupOrderRow& row) override
    {
        m_new.push_back(row);
        m_queue.Post({ Event::Row, row });
    }
    void GoodsFailed(const std::string& goods_id, const std::string& reason) override
    {
        // The failure line is built here on the worker, so Flush only collects the text.
        m_queue.Post({ Event::Failed, {}, "宝贝" + goods_id + "的开团信息获取失败：" + reason });
    }
    void CycleFinished(const GroupOrderCycleSummary& summary) override
    {
        // one alert per cycle with the group orders never alerted before (nicknames masked by the message)
        m_notifier->PostGroupOrders(std::exchange(m_new, {}));
        // The summary is queued after the alert is posted; std::exchange above leaves m_new empty
        // for the next cycle.
        m_queue.Post({ Event::Finished, {}, {}, summary });
    }
    std::vector<Event> Take() { return m_queue.Take(); }

private:
    UiEventQueue<Event> m_queue;
    AppNotifier* m_notifier;
    std::vector<GroupOrderRow> m_new; // the cycle's worker
};

GroupOrderPage::GroupOrderPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_watcher(std::make_unique<GroupOrderWatcher>(context.session))
{
    m_sound = new MonitorAlertSound(MonitorAlertSound::Kind::GroupOrder, this);
    m_timer = new QTimer(this);
    // Each timeout asks the watcher for one more cycle; the period is set by StartWatching and
    // later by PaceWatcherTimer.
    connect(m_timer, &QTimer::timeout, this, [this] { m_watcher->Tick(); });
    BuildControls();
    // the watch that ran when the program ended starts again, once the main window has put back the boxes
    QTimer::singleShot(0, this, [this] {
        // Resumes only when the last run was watching, nothing is watching now, and the restored
        // shop box is not blank.
        if (!WatchResume::Wanted(m_context, WatchResume::kGroupOrders) || m_watcher->Watching()
            || m_shopBox->currentText().trimmed().isEmpty())
            return;
        StartWatching();
        // The note is set only when the start succeeded; Flush shows it on the cycle's Started and
        // clears it when that cycle finishes.
        if (m_watcher->Watching()) {
            m_note = QStringLiteral("已继续上次的监控"); // said through the first cycle
            m_status->setText(m_note);
        }
    });
}

GroupOrderPage::~GroupOrderPage()
{
    // Timer first so no Tick arrives, then a new generation so queued batches are dropped, then
    // the watcher is destroyed.
    m_timer->stop();
    m_generation.Next();
    m_watcher.reset(); // stops and joins a cycle still running
}

// Draws a 16×16 five-pointed star, amber with a darker outline, from ten points around the centre
// (8, 8.3).
QIcon GroupOrderPage::StarIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    // Even k are the tips at radius 7.5, odd k the inner corners at 3.2, each 36° further on; k =
    // 0 sits at -90°, straight up, at (8, 0.8).
    for (int k = 0; k < 10; ++k) {
        const double radius = k % 2 == 0 ? 7.5 : 3.2;
        const double angle = -M_PI / 2 + k * M_PI / 5;
        const QPointF point(8 + radius * std::cos(angle), 8.3 + radius * std::sin(angle));
        if (k == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    painter.setPen(QPen(QColor(0xd3, 0x84, 0x00), 1));
    painter.setBrush(QColor(0xff, 0xc1, 0x07));
    painter.drawPath(star);
    return QIcon(pixmap);
}

void GroupOrderPage::BuildControls()
{
    m_shopBox = new QComboBox(this);
    m_shopBox->setObjectName(QStringLiteral("组合框2开团提醒2店铺ID"));
    m_shopBox->setEditable(true);
    // Typed text is not added on Enter; StartWatching adds the trimmed id itself, once.
    m_shopBox->setInsertPolicy(QComboBox::NoInsert);
    m_shopBox->setMinimumWidth(150);
    m_pasteButton = new QPushButton(QStringLiteral("粘贴"), this);
    m_clearButton = new QPushButton(QStringLiteral("清空"), this);
    m_interval = new QLineEdit(QStringLiteral("5"), this);
    m_interval->setObjectName(QStringLiteral("编辑框2开团提醒2提醒间隔"));
    m_interval->setMaximumWidth(50);
    m_soundBox = new QCheckBox(QStringLiteral("有开团声音提示"), this);
    m_soundBox->setObjectName(QStringLiteral("选择框2开团提醒2声音提示"));
    m_refundBox = new QCheckBox(QStringLiteral("同时监控新退款→限登录的店铺"), this);
    m_refundBox->setObjectName(QStringLiteral("选择框2开团提醒2同时监控新退款"));
    m_startButton = new QPushButton(QString::fromUtf8(kStartCaption), this);
    m_startButton->setObjectName(QStringLiteral("按钮2开团提醒2开始监控"));
    m_stopButton = new QPushButton(QStringLiteral("停止监控"), this);
    m_stopButton->setObjectName(QStringLiteral("按钮2开团提醒2停止监控"));
    m_stopButton->setEnabled(false);
    m_shopLabel = new QLabel(this);
    m_shopLabel->setObjectName(QStringLiteral("标签2开团提醒2当前店铺"));
    m_picture = new QLabel(this);
    m_picture->setFixedSize(kPictureSize, kPictureSize);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("color:#c0392b"));
    auto* note = new QLabel(QString::fromUtf8(GroupOrderWatcher::kNoteText), this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:#1f5fbf"));

    m_list = new ReportList(this);
    m_list->setObjectName(QStringLiteral("超级列表框2开团提醒2开团"));
    const QStringList captions = QTexts(GroupOrderWatcher::Captions());
    // Seven widths for the captions; column 1 holds the goods id used by "打开连接" and ShowPicture,
    // column 4 the copied order number, column 6 the group used by "复制参团链接".
    m_list->SetColumns(captions, { 48, 72, 85, 120, 150, 100, 72 });
    m_list->AddCopyAction(QStringLiteral("复制订单编号"), 4);
    m_list->AddCopyAction(QStringLiteral("复制id"), 1);
    m_list->AddExportAction();
    // Opens the goods page of the current row only when its column 1 is all digits; otherwise
    // nothing happens.
    connect(m_list->AddAction(QStringLiteral("打开连接")), &QAction::triggered, this, [this] {
        const int row = m_list->CurrentRow();
        const QString goods = row >= 0 ? m_list->Cell(row, 1) : QString();
        if (IsDigits(goods))
            OpenInShell(Q(GroupOrderWatcher::GoodsPageUrl(goods.toStdString())));
    });
    connect(
        m_list->AddAction(QStringLiteral("复制参团链接")), &QAction::triggered, this, &GroupOrderPage::CopyJoinLink);

    auto* controls = new QGridLayout;
    controls->addWidget(new QLabel(QStringLiteral("店铺ID："), this), 0, 0);
    controls->addWidget(m_shopBox, 0, 1, 1, 2);
    controls->addWidget(m_pasteButton, 1, 1);
    controls->addWidget(m_clearButton, 1, 2);
    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(new QLabel(QStringLiteral("提醒间隔："), this));
    intervalRow->addWidget(m_interval);
    intervalRow->addWidget(new QLabel(QStringLiteral("分钟"), this));
    intervalRow->addStretch(1);
    controls->addLayout(intervalRow, 2, 0, 1, 3);
    controls->addWidget(m_soundBox, 3, 0, 1, 3);
    controls->addWidget(m_refundBox, 4, 0, 1, 3);
    controls->addWidget(m_startButton, 5, 0, 1, 2);
    controls->addWidget(m_stopButton, 5, 2);
    auto* shopRow = new QHBoxLayout;
    shopRow->addWidget(new QLabel(QStringLiteral("当前店铺："), this));
    shopRow->addWidget(m_shopLabel, 1);
    controls->addLayout(shopRow, 6, 0, 1, 3);

    auto* left = new QVBoxLayout;
    left->addLayout(controls);
    left->addWidget(m_picture, 0, Qt::AlignHCenter);
    left->addWidget(note);
    left->addWidget(m_status);
    left->addStretch(1);
    PlaceBesideResults(this, left, 250, m_list);

    connect(m_pasteButton, &QPushButton::clicked, this,
        [this] { m_shopBox->setEditText(QApplication::clipboard()->text()); });
    connect(m_clearButton, &QPushButton::clicked, this, [this] {
        // Removes the remembered ids as well as the typed text.
        m_shopBox->clear();
        m_shopBox->setEditText(QString());
    });
    connect(m_startButton, &QPushButton::clicked, this, &GroupOrderPage::StartWatching);
    connect(m_stopButton, &QPushButton::clicked, this, &GroupOrderPage::StopWatching);
    // A click on any cell shows the picture of that row's goods item.
    connect(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { ShowPicture(index.row()); });
}

RefundPage* GroupOrderPage::FindRefundPage() const
{
    // The page set by SetRefundPage wins; otherwise the window's children are searched, and null
    // comes back when neither has one.
    if (m_refundPage)
        return m_refundPage;
    return window() ? window()->findChild<RefundPage*>() : nullptr;
}

void GroupOrderPage::StartWatching()
{
    // Checks run in order: interval, blank shop, shop id format, then login when the refund box is
    // ticked; each failure returns before anything starts.
    const GroupOrderStart interval = GroupOrderWatcher::CheckInterval(m_interval->text().toStdString());
    if (!interval.ok) {
        ShowMessage(Q(interval.message));
        return;
    }
    // blank lines and surrounding spaces go, so the history holds the id as it is watched
    const QString text = Q(TrimShopId(RemoveBlankLines(m_shopBox->currentText().toStdString())));
    m_shopBox->setEditText(text);
    if (text.isEmpty()) {
        ShowMessage(QString::fromUtf8(GroupOrderWatcher::kMissingShopMessage));
        return;
    }
    // The history gains the id only when no item matches it exactly, case included.
    if (m_shopBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        m_shopBox->addItem(text);
    m_shopBox->setEditText(text);
    const GroupOrderStart shop = GroupOrderWatcher::CheckShopId(text.toStdString());
    if (!shop.ok) {
        ShowNotice(Q(shop.message)); // "店铺ID填写错误"
        return;
    }
    if (m_refundBox->isChecked()) {
        LoginLabels& login = LoginLabels::Of(m_context);
        // Without login the refund watch cannot run, so the whole start stops and the login window
        // opens.
        if (!login.LoggedIn()) {
            ShowMessage(QString::fromUtf8(GroupOrderWatcher::kLoginFirstMessage));
            login.OpenLoginWindow();
            return;
        }
        RefundPage* refunds = FindRefundPage();
        // The refund watch is started only when it is not running; with no refund page found this
        // step is skipped.
        if (refunds && !refunds->IsWatching())
            refunds->StartWatching();
    }

    // Every start gets a new generation, so batches still queued for an earlier relay fail Flush's
    // check.
    m_relay = std::make_shared<Relay>(this, m_generation.Next(), &AppNotifier::Of(m_context));
    const GroupOrderStart start = m_watcher->Start({ shop.shop_id, m_interval->text().toStdString() }, m_relay);
    if (!start.ok) {
        ShowMessage(Q(start.message));
        return;
    }
    // The shop id as the watcher accepted it; "复制参团链接" uses this, not the box text, which may have
    // been edited since.
    m_watchedShop = Q(start.shop_id);
    m_status->clear();
    // The backoff starts from the period the watcher derived from the box, which is also the
    // timer's first period.
    m_backoff.Reset(std::chrono::milliseconds(start.period_ms));
    m_timer->start(start.period_ms);
    // Remembered so the next program start resumes this watch.
    WatchResume::Note(m_context, WatchResume::kGroupOrders, true);
    m_startButton->setEnabled(false);
    m_stopButton->setEnabled(true);
    m_shopLabel->clear();
    const std::uint64_t generation = m_generation.Current();
    // The shop name is fetched off the UI thread; the result is dropped when the watch was stopped
    // or restarted meanwhile, and a failure shows "（获取失败）".
    RunInBackground(
        this, [id = start.shop_id] { return GroupOrderWatcher::FetchShopName(id); },
        [this, generation](ShopName name) {
            if (!m_generation.IsCurrent(generation))
                return;
            m_shopLabel->setText(name.ok ? Q(name.name) : QStringLiteral("（获取失败）"));
        });
    m_startButton->setText(QString::fromUtf8(kBusyCaption));
}

void GroupOrderPage::StopWatching()
{
    // Read before stopping, so the resume mark is cleared only when a watch or its timer was
    // really running.
    const bool watching = m_watcher->Watching() || m_timer->isActive();
    m_note.clear();
    m_watcher->Stop();
    // A new generation and no relay make Flush ignore anything this watch still queues.
    m_generation.Next();
    m_relay.reset();
    m_timer->stop();
    m_startButton->setText(QString::fromUtf8(kStartCaption));
    m_startButton->setEnabled(true);
    m_stopButton->setEnabled(false);
    if (watching)
        WatchResume::Note(m_context, WatchResume::kGroupOrders, false);
}

void GroupOrderPage::Flush(std::uint64_t generation)
{
    // Batches of an ended watch, or any batch after StopWatching reset the relay, are dropped
    // unread.
    if (!m_generation.IsCurrent(generation) || !m_relay)
        return;
    QStringList failures;
    std::optional<GroupOrderCycleSummary> finished;
    for (Relay::Event& event : m_relay->Take()) {
        switch (event.kind) {
        case Relay::Event::Started:
            // the rows stay until the cycle brings its own: a refused or failed listing keeps the last ones
            m_clearPending = true;
            failures.clear();
            m_status->setText(m_note);
            break;
        case Relay::Event::Row: {
            std::vector<QString> cells;
            for (const std::string& cell : event.row.Cells())
                cells.push_back(Q(cell));
            // The first row of a cycle clears the old list exactly once; later rows of that cycle
            // append.
            if (std::exchange(m_clearPending, false))
                m_list->Clear();
            const int row = m_list->RowCount();
            // Star and sound need AppendRow to return 1 and the row to be starred; row, read
            // before the append, is the index the icon goes on.
            if (m_list->AppendRow(cells) == 1 && event.row.star) {
                m_list->listModel()->SetRowIcon(row, StarIcon());
                if (m_soundBox->isChecked())
                    m_sound->Play();
            }
            break;
        }
        case Relay::Event::Failed:
            failures << Q(event.text);
            break;
        case Relay::Event::Finished:
            finished = event.summary;
            break;
        }
    }
    // A cycle that brought no rows leaves m_clearPending set: a listed, unrefused cycle then
    // empties the list, while a refused or failed one keeps e.g. 3 old rows and adds "列表为上次检查的结果".
    if (finished && std::exchange(m_clearPending, false)) {
        if (finished->listed && !finished->refused)
            m_list->Clear(); // a good cycle without open group orders
        else if (m_list->RowCount() > 0)
            failures << QStringLiteral("列表为上次检查的结果");
    }
    if (!failures.isEmpty())
        m_status->setText((m_status->text().isEmpty() ? QString() : m_status->text() + "\n") + failures.join("\n"));
    if (!finished)
        return;
    // A rejected watch returns before pacing, so the timer StopWatching stopped stays stopped.
    if (finished->rejected) {
        // watching ends, and the page says so: the start button is ready again, "停止监控" has nothing to stop
        StopWatching();
        m_status->setText(Q(finished->error));
        ShowNotice(Q(finished->error));
        return;
    }
    // The resume note has been shown through this first finished cycle and is not repeated.
    m_note.clear();
    QStringList lines;
    if (finished->more_goods)
        lines << QString::fromUtf8(GroupOrderWatcher::kOnlyFirstGoodsMessage);
    if (!finished->listed || finished->refused)
        lines << Q(finished->error); // the next tick tries again
    // PaceWatcherTimer gets the backoff, the timer, the refusal and completion flags, a label
    // naming the shop and the error; it returns a status line, or an empty string when there is
    // nothing to add.
    const QString pace
        = PaceWatcherTimer(m_context, NotifyEventKind::GroupOrders, m_backoff, *m_timer, finished->refused,
            finished->completed, "开团提醒（店铺 " + m_watchedShop.toStdString() + "）", finished->error);
    if (!pace.isEmpty())
        lines << pace;
    if (!lines.isEmpty())
        m_status->setText((m_status->text().isEmpty() ? QString() : m_status->text() + "\n") + lines.join("\n"));
}

void GroupOrderPage::ShowPicture(int row)
{
    // Rows outside the list and non-numeric goods ids are ignored.
    if (row < 0 || row >= m_list->RowCount())
        return;
    const QString goods = m_list->Cell(row, 1);
    if (!IsDigits(goods))
        return;
    // Each click bumps the counter; only the newest click's result reaches the box.
    const std::uint64_t request = ++m_pictureRequest;
    RunInBackground(
        this, [id = goods.toStdString()] { return GroupOrderWatcher::FetchMainPicture(id); },
        [this, request](MainPicture picture) {
            if (request != m_pictureRequest || !picture.ok)
                return; // a later click won, or no picture: the box stays as it was
            QPixmap pixmap;
            // A picture that fails to decode leaves the box as it was; one that loads is scaled to
            // fit 180×180 keeping its aspect ratio.
            if (pixmap.loadFromData(
                    reinterpret_cast<const uchar*>(picture.bytes.data()), static_cast<uint>(picture.bytes.size())))
                m_picture->setPixmap(
                    pixmap.scaled(kPictureSize, kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        });
}

void GroupOrderPage::CopyJoinLink()
{
    const int row = m_list->CurrentRow();
    if (row < 0)
        return;
    const QString group = m_list->Cell(row, 6);
    // Needs a numeric group in column 6 and a numeric watched shop; before any successful start
    // m_watchedShop is empty and nothing is copied.
    if (!IsDigits(group) || !IsDigits(m_watchedShop))
        return;
    QApplication::clipboard()->setText(
        Q(GroupOrderWatcher::JoinGroupUrl(group.toStdString(), m_watchedShop.toStdString())));
}

// With a sink set both this and ShowNotice hand the text over unchanged; without one this box
// carries the application's display name.
void GroupOrderPage::ShowMessage(const QString& text)
{
    if (m_messageSink)
        m_messageSink(text);
    else
        NoticeBox(text, QGuiApplication::applicationDisplayName());
}

void GroupOrderPage::ShowNotice(const QString& text)
{
    if (m_messageSink)
        m_messageSink(text);
    else
        NoticeBox(text); // "友情提醒"
}

} // namespace shangque
