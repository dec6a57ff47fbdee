#pragma once
// The window's side of the alerts: one Notifier for the whole program, built from section [notify] of
// the settings file, the 钉钉 secret in the system's secret store, and the window's choice of events
// (section [notify_events]). The desktop channel shows the tray icon's message while the main window is
// hidden or minimised, and the status bar's while it is in front; away from the window without a tray icon
// the message waits in the status bar and counts as not delivered. A message that finally fails is shown
// once in the status bar.
//
//   AppNotifier& notifier = AppNotifier::Of(context);
//   notifier.Post(NotifyEventKind::Refunds, NewRefundsMessage(rows));    // any thread
//   notifier.PostRankMoves(KeywordRankMoves(goodsId, summary));          // any thread: drops only
//   notifier.Reload();                                                    // after the settings changed
//
// Post and PostRankMoves are safe from any thread: pages may call them from their engines' workers.
#include "notify/Notifier.h"
#include "notify/NotifySettings.h"
#include "notify/WatcherAlerts.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace shangque {

struct AppContext;

// The events the merchant can switch off in "提醒设置".
enum class NotifyEventKind { GroupOrders, Refunds, Competitors, RankDrops, LimitRaiser };

struct NotifyEventChoice {
    static constexpr const char* kSection = "notify_events";
    bool group_orders = true;
    bool refunds = true;
    bool competitors = true;
    bool rank_drops = true;

    bool Wants(NotifyEventKind kind) const;
};

class AppNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSecretKey = "notify/dingtalk_secret";

    explicit AppNotifier(AppContext& context, QObject* parent = nullptr);
    ~AppNotifier() override;

    // The program's notifier (created on first use, living as long as the context).
    static AppNotifier& Of(AppContext& context);

    // Reads the settings again and reads the secret from the secret store; the new channels take over
    // (messages on their way through the old ones still go out).
    void Reload();

    void Post(NotifyEventKind kind, NotifyMessage message);
    // A watcher pass's rows: only those never alerted before (the data folder's AlertMemory) go out, as one
    // message, when the merchant wants that kind of event. Any thread.
    void PostGroupOrders(const std::vector<GroupOrderRow>& rows);
    void PostRefunds(const std::vector<RefundRow>& rows);
    // The moves that count as drops under the current threshold, as one message.
    void PostRankMoves(const std::vector<RankMove>& moves);
    // The competitor growth threshold of the settings.
    long long CompetitorGrowth() const;

    // Sends the test message through the channels of `settings` (the window's unsaved boxes) and calls
    // `done` on the UI thread with "" when every channel took it, else the reasons.
    void SendTest(const NotifySettings& settings, QObject* context, std::function<void(const QString&)> done);

    // Messages given up since the start (named in the status bar as they happen).
    int FailedCount() const;

    // For tests: the desktop message is shown whatever the window's state (as though a tray icon were
    // there unless `tray` is false), and recorded here.
    void SetDesktopMessagesForTesting(bool always, bool tray = true);
    QStringList DesktopMessagesShown() const;

    // For tests: timing of the queues built from now on.
    void SetOptionsForTesting(const NotifierOptions& options);

signals:
    void deliveryFailed(const QString& text);

private:
    class Desktop;
    class Listener;

    // "" when shown, else why not.
    QString ShowDesktop(const QString& title, const QString& text);
    void ShowFailure(const NotifyFailure& failure);
    void Rebuild(NotifySettings settings, NotifyEventChoice choice);
    void PostNew(NotifyEventKind kind, const std::function<std::optional<NotifyMessage>(AlertMemory&)>& alertOf);
    // The rows of a watcher's alert that went out nowhere count as not alerted again. Any thread.
    void Forget(const NotifyMessage& message);
    void Retire(std::shared_ptr<Notifier> notifier);

    AppContext& m_context;
    std::shared_ptr<Desktop> m_desktop;
    std::shared_ptr<Listener> m_listener;
    NotifierOptions m_options;
    mutable std::mutex m_mutex; // guards the three below
    std::shared_ptr<Notifier> m_notifier;
    NotifySettings m_settings;
    NotifyEventChoice m_choice;
    std::vector<std::pair<NotifyEventKind, NotifyMessage>> m_early; // before the first build
    std::vector<std::shared_ptr<Notifier>> m_retired; // earlier queues and test sends still on their way
    std::unique_ptr<AlertMemory> m_memory; // created on first use (the data folder is set by then)
    int m_failed = 0;
    bool m_desktopAlways = false;
    bool m_trayForTesting = false;
    QStringList m_desktopShown;
};

// Reads and writes the event choice of the window.
NotifyEventChoice LoadNotifyEventChoice(const class SettingsFile& file);
void StoreNotifyEventChoice(class SettingsFile& file, const NotifyEventChoice& choice);

} // namespace shangque
