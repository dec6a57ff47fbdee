#pragma once
// The alerts of one CLI run (global --notify): the channels of section [notify] of the data folder's
// settings file, a queue that delivers while the command goes on, and at the end a wait for delivery.
// Failures are printed on standard error (from the command's own thread, never from a worker).
//
//   CliNotify notify;
//   if (ctx.options().notify && !notify.Open(ctx)) return 2;    // no channel configured
//   ...
//   notify.Post(RankDropMessage(drops));
//   return notify.Finish(ctx, code);     // waits; 1 when an alert could not be delivered
#include "notify/Notifier.h"
#include "notify/NotifySettings.h"
#include "notify/WatcherAlerts.h"

#include <chrono>
#include <functional>
#include <optional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

namespace shangque {

class CliContext;

class CliNotify {
public:
    CliNotify();
    ~CliNotify();

    // Reads the settings and starts the channels (all of them, or one). False with the reasons on
    // standard error when no channel can be used.
    bool Open(const CliContext& ctx, NotifyChannelSet set = NotifyChannelSet::All);
    bool IsOpen() const { return m_notifier != nullptr; }
    const NotifySettings& settings() const { return m_settings; }

    // Queues messages (nothing happens when not open).
    void Post(NotifyMessage message);
    void Post(std::vector<NotifyMessage> messages);

    // Prints the failures heard since the last call; true when there were none.
    bool ReportFailures(const CliContext& ctx);

    // Waits for every message to be delivered or given up, reports, and returns the exit code: `code`,
    // or 1 when an alert could not be delivered and `code` was 0. `interrupt` (the second Ctrl+C) ends
    // the wait at once: the messages not delivered are counted on standard error, and the code is 1.
    // The default `interrupt` is StopSignals::Second().
    int Finish(const CliContext& ctx, int code, std::chrono::milliseconds timeout = std::chrono::minutes(3));
    int Finish(const CliContext& ctx, int code, std::stop_token interrupt,
        std::chrono::milliseconds timeout = std::chrono::minutes(3));

    // The watcher alerts of a pass: only what was never alerted before (the data folder's AlertMemory).
    void PostGroupOrders(const CliContext& ctx, const std::vector<GroupOrderRow>& rows);
    void PostRefunds(const CliContext& ctx, const std::vector<RefundRow>& rows);

    // The wait after a watch pass (PaceAfterPass). A refused pass prints "平台要求验证，下次检查 HH:MM"; the
    // first refusal since the last good pass also sends one alert naming `watcher` with the platform's
    // words (`reason`).
    std::chrono::milliseconds PaceAfterPass(const CliContext& ctx, WatchBackoff& backoff, bool refused, bool succeeded,
        const std::string& watcher, const std::string& reason);

    // Test hook: the queue's timing (back-off, rate window).
    static void SetOptionsForTesting(const NotifierOptions* options);

private:
    class Listener;

    void PostNew(const CliContext& ctx, const std::function<std::optional<NotifyMessage>(AlertMemory&)>& alertOf);

    NotifySettings m_settings;
    std::shared_ptr<Listener> m_listener;
    std::unique_ptr<Notifier> m_notifier;
    std::shared_ptr<AlertMemory> m_memory; // shared with the listener, which forgets what was not delivered
    bool m_failed = false;
};

} // namespace shangque
