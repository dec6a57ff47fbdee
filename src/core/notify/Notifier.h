#pragma once
// The one way alerts leave the program. Post() puts a message on the queue of every channel and returns
// at once, so no watcher ever waits for a robot; each channel has a worker of its own, which
//  - tries a message up to 3 times, waiting 2 s, then 4 s, when the network or the robot's rate limit
//    is in the way (a bad token or signature fails at once);
//  - splits a text longer than the channel takes at line ends into several messages (never cuts one);
//  - keeps to the robot's limit of 20 messages a minute, tries again included: when more messages wait
//    than the minute has room for, its last free message carries as many as fit, and later ones wait
//    for the minute to pass;
//  - counts every message that finally fails and names it (channel, title, reason) to the listener.
// A posted message that no channel delivered whole (every part of it) is handed back to the listener once,
// when the last channel gave up on it or the Notifier stopped: a watcher's alert then forgets its rows
// (ForgetUndelivered), so that the next pass sends them again. Delivered on one channel, it stays sent.
//
//   Notifier notifier(BuildNotifyChannels(settings, desktop, problems), {}, listener);
//   notifier.Post(NewRefundsMessage(rows));
//   notifier.Flush(std::chrono::minutes(3));   // the CLI waits for delivery before it exits
//
// Post, Flush and Stats are safe from any thread. The destructor stops the workers; messages still
// waiting then are counted as not delivered.
#include "notify/NotifyChannel.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace shangque {

struct NotifierOptions {
    int tries = 3;
    std::chrono::milliseconds backoff { 2000 }; // doubled after each failed try
    std::chrono::milliseconds window { 60000 }; // the span of a robot's rate limit
};

// A message that could not be delivered, or a channel's delivery report.
struct NotifyFailure {
    std::string channel;
    std::string title;
    std::string reason;
    int messages = 1; // how many posted messages it carried
};

struct NotifyStats {
    int posted = 0; // messages posted, counted once per channel
    int delivered = 0; // of those, delivered
    int failed = 0; // of those, given up
    std::vector<NotifyFailure> failures;
};

// Hears about deliveries; called on a channel's worker.
class NotifyListener {
public:
    virtual ~NotifyListener() = default;
    virtual void DeliveryFailed(const NotifyFailure& failure) = 0;
    virtual void Delivered(const std::string& channel, const std::string& title) { }
    // A posted message (as posted, before any split) that no channel delivered.
    virtual void Undelivered(const NotifyMessage& message) { }
};

class Notifier {
public:
    explicit Notifier(std::vector<std::unique_ptr<NotifyChannel>> channels, NotifierOptions options = {},
        std::shared_ptr<NotifyListener> listener = {});
    ~Notifier();
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    bool HasChannels() const { return !m_lanes.empty(); }
    std::vector<std::string> ChannelNames() const;

    // Queues the message for every channel; never blocks on delivery.
    void Post(NotifyMessage message);
    // Queues several messages at once (a pass's alerts), in order.
    void Post(std::vector<NotifyMessage> messages);

    // Waits until every queue is empty and nothing is on its way; false when `timeout` passed first or
    // `stop` was requested (the CLI's second Ctrl+C).
    bool Flush(std::chrono::milliseconds timeout, std::stop_token stop = {});
    // Messages posted that are neither delivered nor given up yet.
    int Undelivered() const;

    NotifyStats Stats() const;

private:
    struct Lane;
    struct Posted;
    struct Share;
    struct Part;

    void Work(Lane& lane, std::stop_token stop);
    // Waits until the robot's minute has room for one more request; false when stopped.
    bool WaitForRoom(Lane& lane, int perMinute, std::unique_lock<std::mutex>& lock, std::stop_token stop);
    // Takes what the next request carries (one message, or all that fit when the minute is nearly full).
    std::vector<Part> TakeNext(Lane& lane, int freeSlots);
    // Counts a part as delivered or given up on its channel; adds the posted message to `lost` when that
    // settles it as delivered nowhere.
    static void Settle(const Part& part, bool sent, std::vector<NotifyMessage>& lost);
    void ReportLost(const std::vector<NotifyMessage>& lost);

    const NotifierOptions m_options;
    const std::shared_ptr<NotifyListener> m_listener;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    NotifyStats m_stats;
    std::vector<std::unique_ptr<Lane>> m_lanes;
};

} // namespace shangque
