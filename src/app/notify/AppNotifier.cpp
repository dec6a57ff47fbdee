/*
 * Routes the program's alerts to the merchant's notification channels. Of creates one AppNotifier
 * per context and starts Reload, which reads the settings file and the keychain secret
 * asynchronously; Rebuild then swaps in a new Notifier and posts the messages queued in m_early
 * meanwhile. Post and the PostX helpers may run on worker threads, so shared state sits behind
 * m_mutex, and any widget work is queued to the UI thread with invokeMethod. Replaced and test
 * notifiers wait in m_retired until a later Retire finds them flushed.
 */
#include "notify/AppNotifier.h"

#include "frame/AppContext.h"
#include "frame/AppSettingsFile.h"
#include "frame/MainWindow.h"
#include "frame/QtText.h"
#include "frame/TrayIcon.h"
#include "store/SettingsFile.h"
#include "web/PasswordKeychain.h"

#include <QMetaObject>
#include <QPointer>
#include <QStatusBar>
#include <QSystemTrayIcon>

#include <atomic>
#include <condition_variable>
#include <optional>

namespace shangque {

namespace {

bool ReadChoice(const SettingsFile& file, const char* key)
{
    // Only an explicit "0" turns an event kind off.
    return file.Get(NotifyEventChoice::kSection, key) != "0";
}

} // namespace

bool NotifyEventChoice::Wants(NotifyEventKind kind) const
{
    switch (kind) {
    case NotifyEventKind::GroupOrders:
        return group_orders;
    case NotifyEventKind::Refunds:
        return refunds;
    case NotifyEventKind::Competitors:
        return competitors;
    case NotifyEventKind::RankDrops:
        return rank_drops;
    // LimitRaiser has no stored choice; the return after the switch covers values outside the
    // enum.
    case NotifyEventKind::LimitRaiser: // a stopped raiser always tells
        return true;
    }
    return true;
}

NotifyEventChoice LoadNotifyEventChoice(const SettingsFile& file)
{
    NotifyEventChoice choice;
    choice.group_orders = ReadChoice(file, "group_orders");
    choice.refunds = ReadChoice(file, "refunds");
    choice.competitors = ReadChoice(file, "competitors");
    choice.rank_drops = ReadChoice(file, "rank_drops");
    return choice;
}

void StoreNotifyEventChoice(SettingsFile& file, const NotifyEventChoice& choice)
{
    file.Set(NotifyEventChoice::kSection, "group_orders", choice.group_orders ? "1" : "0");
    file.Set(NotifyEventChoice::kSection, "refunds", choice.refunds ? "1" : "0");
    file.Set(NotifyEventChoice::kSection, "competitors", choice.competitors ? "1" : "0");
    file.Set(NotifyEventChoice::kSection, "rank_drops", choice.rank_drops ? "1" : "0");
}

// Hands desktop messages and failures from the workers to the UI thread.
class AppNotifier::Desktop : public DesktopNotifySink {
public:
    explicit Desktop(AppNotifier* owner)
        : m_owner(owner)
    {
    }
    // Asks the UI thread to show the message and waits for its answer (or the notifier's stop).
    std::string ShowDesktopMessage(const std::string& title, const std::string& text, std::stop_token stop) override
    {
        // The answer is shared with the queued lambda, which may run after this call has given up
        // on a timeout or stop, so it must not point at stack memory.
        struct Answer {
            std::mutex mutex;
            std::condition_variable_any done;
            std::optional<std::string> why;
        };
        auto answer = std::make_shared<Answer>();
        AppNotifier* owner = m_owner;
        // Queued to the owner's thread while the worker waits below; an empty answer means the
        // message was shown, a non-empty one says why it was not.
        QMetaObject::invokeMethod(
            owner,
            [owner, answer, title = Q(title), text = Q(text)] {
                const QString why = owner->ShowDesktop(title, text);
                std::lock_guard lock(answer->mutex);
                answer->why = why.toStdString();
                answer->done.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock lock(answer->mutex);
        // Waits at most 30 seconds and stops early when the stop token fires; with no answer by
        // then, the fixed text is returned as the reason.
        answer->done.wait_for(lock, stop, std::chrono::seconds(30), [&] { return answer->why.has_value(); });
        if (!answer->why)
            return "桌面提醒未显示（程序未响应）";
        return *answer->why;
    }

private:
    AppNotifier* m_owner;
};

class AppNotifier::Listener : public NotifyListener {
public:
    explicit Listener(AppNotifier* owner)
        : m_owner(owner)
    {
    }
    void DeliveryFailed(const NotifyFailure& failure) override
    {
        AppNotifier* owner = m_owner;
        QMetaObject::invokeMethod(
            owner, [owner, failure] { owner->ShowFailure(failure); }, Qt::QueuedConnection);
    }
    // at once, on the worker: the next pass, even one already under way, must find the rows not alerted
    void Undelivered(const NotifyMessage& message) override { m_owner->Forget(message); }

private:
    AppNotifier* m_owner;
};

AppNotifier::AppNotifier(AppContext& context, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_desktop(std::make_shared<Desktop>(this))
    , m_listener(std::make_shared<Listener>(this))
{
}

AppNotifier::~AppNotifier()
{
    // the workers end before this object does, so none of them reports to a dead object
    std::unique_lock lock(m_mutex);
    // Both are moved out under the lock, and the notifiers are destroyed only after it is
    // released, so their teardown never runs while m_mutex is held.
    auto notifier = std::move(m_notifier);
    auto retired = std::move(m_retired);
    lock.unlock();
    notifier.reset();
    retired.clear();
}

AppNotifier& AppNotifier::Of(AppContext& context)
{
    // Created lazily on first use, and Reload starts only then; until its callback has run, Post
    // queues into m_early.
    if (!context.notifier) {
        context.notifier = std::make_shared<AppNotifier>(context);
        context.notifier->Reload();
    }
    return *context.notifier;
}

void AppNotifier::Reload()
{
    std::vector<std::string> problems;
    const SettingsFile file = LoadAppSettings(m_context);
    NotifySettings settings = NotifySettings::Load(file, &problems);
    const NotifyEventChoice choice = LoadNotifyEventChoice(file);
    // the window keeps the secret in the secret store; a secret still in the (owner-only) file is one the
    // store has not confirmed yet, so it is the newer one and serves first
    PasswordKeychain().ReadChecked(QString::fromLatin1(kSecretKey), this,
        [this, settings = std::move(settings), choice](bool, const QString& secret) mutable {
            // The file's secret wins when it has one; the keychain's is used only when the file
            // has none, and using it clears secret_refused.
            if (settings.dingtalk_secret.empty() && !secret.isEmpty()) {
                settings.dingtalk_secret = secret.toStdString();
                settings.secret_refused = false;
            }
            Rebuild(std::move(settings), choice);
        });
}

void AppNotifier::Rebuild(NotifySettings settings, NotifyEventChoice choice)
{
    std::vector<std::string> problems;
    auto channels = BuildNotifyChannels(settings, NotifyChannelSet::All, m_desktop, &problems);
    auto notifier = std::make_shared<Notifier>(std::move(channels), m_options, m_listener);
    std::shared_ptr<Notifier> old;
    std::vector<std::pair<NotifyEventKind, NotifyMessage>> early;
    {
        std::lock_guard lock(m_mutex);
        // The notifier is swapped and m_early taken in the same lock, so any Post after this goes
        // straight to the new notifier.
        old = std::exchange(m_notifier, notifier);
        m_settings = std::move(settings);
        m_choice = choice;
        early = std::exchange(m_early, {});
    }
    for (auto& [kind, message] : early) // posted before the secret store answered the first time
        if (choice.Wants(kind))
            notifier->Post(std::move(message));
        else
            Forget(message);
    if (old) // what it still holds goes out through its own workers; it is let go once done
        Retire(std::move(old));
    // Channel problems appear in the status bar for 30 seconds, and only when the main window
    // exists.
    for (const std::string& problem : problems)
        if (m_context.mainWindow)
            m_context.mainWindow->statusBar()->showMessage(Q(problem), 30000);
}

void AppNotifier::Post(NotifyEventKind kind, NotifyMessage message)
{
    std::shared_ptr<Notifier> notifier;
    {
        std::lock_guard lock(m_mutex);
        // Before the first Rebuild the choice is unknown, so the message is queued whatever its
        // kind.
        if (!m_notifier) {
            m_early.emplace_back(kind, std::move(message));
            return;
        }
        if (!m_choice.Wants(kind))
            return;
        notifier = m_notifier;
    }
    // Posted outside the lock through a shared copy, so a concurrent Rebuild can swap m_notifier
    // without ending this post.
    if (notifier)
        notifier->Post(std::move(message));
}

void AppNotifier::PostGroupOrders(const std::vector<GroupOrderRow>& rows)
{
    // Empty rows post nothing; the rows are captured by reference because PostNew calls alertOf
    // before it returns.
    if (!rows.empty())
        PostNew(NotifyEventKind::GroupOrders,
            [&rows](AlertMemory& memory) { return GroupOrdersAlert(rows, memory, AlertClockNow()); });
}

void AppNotifier::PostRefunds(const std::vector<RefundRow>& rows)
{
    if (!rows.empty())
        PostNew(NotifyEventKind::Refunds,
            [&rows](AlertMemory& memory) { return RefundsAlert(rows, memory, AlertClockNow()); });
}

void AppNotifier::PostNew(
    NotifyEventKind kind, const std::function<std::optional<NotifyMessage>(AlertMemory&)>& alertOf)
{
    std::optional<NotifyMessage> message;
    QString problem;
    {
        std::lock_guard lock(m_mutex);
        // Before the first Rebuild (no notifier) the choice is unknown, so the memory is still
        // updated and Post queues the message.
        if (m_notifier && !m_choice.Wants(kind))
            return; // not alerted, so not remembered either
        if (!m_memory)
            m_memory = std::make_unique<AlertMemory>();
        // alertOf runs under m_mutex, so the memory's choice of which rows are new and its record
        // of them happen as one step; its error is read in the same lock.
        message = alertOf(*m_memory);
        problem = Q(m_memory->error());
    }
    if (message)
        Post(kind, std::move(*message));
    // A memory error is shown in the status bar for 60 seconds, queued to the UI thread.
    if (!problem.isEmpty())
        QMetaObject::invokeMethod(
            this,
            [this, problem] {
                if (m_context.mainWindow)
                    m_context.mainWindow->statusBar()->showMessage(problem, 60000);
            },
            Qt::QueuedConnection);
}

void AppNotifier::Forget(const NotifyMessage& message)
{
    std::lock_guard lock(m_mutex);
    // Called on a worker by Listener::Undelivered; it removes the message's rows from the memory
    // so that a later pass alerts them again.
    if (m_memory)
        ForgetUndelivered(*m_memory, message);
}

void AppNotifier::PostRankMoves(const std::vector<RankMove>& moves)
{
    int places = NotifySettings::kDefaultRankDropPlaces;
    {
        std::lock_guard lock(m_mutex);
        // Only the threshold is read under the lock; the filtering runs outside it.
        places = m_settings.rank_drop_places;
    }
    std::vector<RankMove> drops;
    for (const RankMove& move : moves)
        if (IsRankDrop(move, places))
            drops.push_back(move);
    // All drops of one call go out as a single message.
    if (!drops.empty())
        Post(NotifyEventKind::RankDrops, RankDropMessage(drops));
}

long long AppNotifier::CompetitorGrowth() const
{
    std::lock_guard lock(m_mutex);
    return m_settings.competitor_growth;
}

int AppNotifier::FailedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_failed;
}

void AppNotifier::SetDesktopMessagesForTesting(bool always, bool tray)
{
    m_desktopAlways = always;
    m_trayForTesting = tray;
}

QStringList AppNotifier::DesktopMessagesShown() const
{
    return m_desktopShown;
}

void AppNotifier::SetOptionsForTesting(const NotifierOptions& options)
{
    m_options = options;
}

QString AppNotifier::ShowDesktop(const QString& title, const QString& text)
{
    MainWindow* window = m_context.mainWindow;
    // Away means no main window, or a hidden or minimized one.
    const bool away = !window || window->isHidden() || window->isMinimized();
    const QString line = title + QStringLiteral("：") + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // At the window (and not forced by the test flag), the status bar shows the line for 30
    // seconds and the empty return counts as shown.
    if (!away && !m_desktopAlways) {
        // the merchant is at the window: the status bar carries it (the page lists the rows)
        window->statusBar()->showMessage(line, 30000);
        return {};
    }
    // The tray counts only when the icon exists, is visible and the system tray is available.
    const bool tray = window && window->tray() && window->tray()->icon() && window->tray()->icon()->isVisible()
        && QSystemTrayIcon::isSystemTrayAvailable();
    // m_trayForTesting lets tests count the message as shown without a tray; showMessage is then
    // skipped because tray is false.
    if (!tray && !m_trayForTesting) {
        // nothing can show it away from the window: it waits in the status bar and is not delivered
        if (window)
            window->statusBar()->showMessage(line, 0);
        // With timeout 0 the status message stays until something replaces it.
        return QStringLiteral("托盘图标不可用，桌面提醒未能显示");
    }
    m_desktopShown << title;
    if (tray)
        window->tray()->icon()->showMessage(title, text, QSystemTrayIcon::Information, 15000);
    return {};
}

void AppNotifier::ShowFailure(const NotifyFailure& failure)
{
    {
        std::lock_guard lock(m_mutex);
        // m_failed counts messages, not failures: one failure with messages=3 adds 3.
        m_failed += failure.messages;
    }
    // E.g. channel X, title T, 3 messages, reason R gives "提醒发送失败：X，T（3条）：R"; with one message the
    // count part is empty.
    const QString text = QStringLiteral("提醒发送失败：%1，%2%3：%4")
                             .arg(Q(failure.channel), Q(failure.title),
                                 failure.messages > 1 ? QStringLiteral("（%1条）").arg(failure.messages) : QString(),
                                 Q(failure.reason));
    if (m_context.mainWindow)
        m_context.mainWindow->statusBar()->showMessage(text, 60000);
    emit deliveryFailed(text);
}

namespace {

// Collects the answers of a test send, one per channel.
class TestListener : public NotifyListener {
public:
    // m_left starts at the number of channels; each channel answers once, through Delivered or
    // DeliveryFailed.
    TestListener(int channels, std::function<void(QStringList)> done)
        : m_left(channels)
        , m_done(std::move(done))
    {
    }
    void DeliveryFailed(const NotifyFailure& failure) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_reasons << Q(failure.reason);
        }
        Answered();
    }
    void Delivered(const std::string&, const std::string&) override { Answered(); }

private:
    void Answered()
    {
        // The atomic decrement lets only one answer see zero, and that answer calls m_done once
        // with every reason collected under the mutex.
        if (--m_left != 0)
            return;
        std::lock_guard lock(m_mutex);
        m_done(m_reasons);
    }

    std::atomic<int> m_left;
    std::function<void(QStringList)> m_done;
    std::mutex m_mutex;
    QStringList m_reasons;
};

} // namespace

void AppNotifier::SendTest(const NotifySettings& settings, QObject* context, std::function<void(const QString&)> done)
{
    std::vector<std::string> problems;
    // Built without a desktop sink, unlike the channels of Rebuild.
    auto channels = BuildNotifyChannels(settings, NotifyChannelSet::All, nullptr, &problems);
    QStringList refused;
    for (const std::string& problem : problems)
        refused << Q(problem);
    // With no channel built, done is called at once with the build problems, or with the fixed
    // hint when there were none.
    if (channels.empty()) {
        if (refused.isEmpty())
            refused << QStringLiteral("没有填写机器人或网络钩子地址");
        done(refused.join(QLatin1Char('\n')));
        return;
    }
    // done runs only if the caller's context object still exists when the queued call arrives.
    QPointer<QObject> guard(context);
    auto listener = std::make_shared<TestListener>(
        static_cast<int>(channels.size()), [this, guard, done, refused](QStringList reasons) {
            // Build problems come first, then the channels' reasons; an empty joined text means
            // every channel delivered.
            reasons = refused + reasons;
            QMetaObject::invokeMethod(
                this,
                [this, guard, done, reasons] {
                    if (guard)
                        done(reasons.join(QLatin1Char('\n')));
                },
                Qt::QueuedConnection);
        });
    auto notifier = std::make_shared<Notifier>(std::move(channels), m_options, listener);
    notifier->Post(TestMessage());
    // Retired so that it stays alive while its workers send; a later Retire frees it once it has
    // flushed.
    Retire(std::move(notifier));
}

void AppNotifier::Retire(std::shared_ptr<Notifier> notifier)
{
    std::vector<std::shared_ptr<Notifier>> done;
    std::lock_guard lock(m_mutex);
    for (auto it = m_retired.begin(); it != m_retired.end();) {
        // Flush(0) polls without waiting; finished notifiers move into done, which is declared
        // before the lock and so is destroyed after the lock is released.
        if ((*it)->Flush(std::chrono::milliseconds(0))) {
            done.push_back(std::move(*it));
            it = m_retired.erase(it);
        } else {
            ++it;
        }
    }
    // The new notifier is always kept, even when it is already done; only a later Retire checks
    // it.
    m_retired.push_back(std::move(notifier));
}

} // namespace shangque
