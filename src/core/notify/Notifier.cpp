/*
 * Runs one worker thread per channel ("lane"); all workers share one mutex and one condition
 * variable with Post, Flush and the destructor. Post splits each message into parts for each lane
 * and queues them. Work takes parts, batches them when one free slot is left, sends with retries
 * and updates the stats. Each Part points to its lane's Share, and each Share to the Posted
 * message. Settle counts both down, so a message that no lane delivered whole is reported once to
 * the listener.
 */
#include "notify/Notifier.h"

#include <algorithm>

namespace shangque {

using Clock = std::chrono::steady_clock;

// What became of one posted message across the channels.
struct Notifier::Posted {
    NotifyMessage message;
    // Set to the lane count at post time; each lane subtracts one when its whole share has
    // settled.
    int lanesLeft = 0; // channels that have not settled it yet
    bool delivered = false; // whole on at least one channel
};

// One channel's share of a posted message: the parts its text was split into.
struct Notifier::Share {
    std::shared_ptr<Posted> posted;
    // Parts of this lane's share not yet settled; `failed` turns true if any of them failed.
    int partsLeft = 0;
    bool failed = false;
};

struct Notifier::Part {
    NotifyMessage message;
    std::shared_ptr<Share> share;
};

struct Notifier::Lane {
    std::unique_ptr<NotifyChannel> channel;
    std::deque<Part> pending;
    // Filled only when the channel has a per-minute limit; older times are dropped once they are a
    // window old.
    std::deque<Clock::time_point> sent; // requests within the rate window
    bool busy = false;
    std::jthread worker; // last: stopped and joined first
};

Notifier::Notifier(std::vector<std::unique_ptr<NotifyChannel>> channels, NotifierOptions options,
    std::shared_ptr<NotifyListener> listener)
    : m_options(options)
    , m_listener(std::move(listener))
{
    for (auto& channel : channels) {
        // Null channels are skipped, so there may be fewer lanes than channels passed in.
        if (!channel)
            continue;
        auto lane = std::make_unique<Lane>();
        lane->channel = std::move(channel);
        m_lanes.push_back(std::move(lane));
    }
    for (auto& lane : m_lanes)
        lane->worker = std::jthread([this, raw = lane.get()](std::stop_token stop) { Work(*raw, stop); });
}

Notifier::~Notifier()
{
    // All stops are requested before the wake-up so that every waiting worker sees its stop, and
    // joins only follow.
    for (auto& lane : m_lanes)
        lane->worker.request_stop();
    m_wake.notify_all();
    for (auto& lane : m_lanes)
        if (lane->worker.joinable())
            lane->worker.join();
    std::vector<NotifyMessage> lost;
    {
        std::lock_guard lock(m_mutex);
        for (auto& lane : m_lanes) {
            // Parts still queued count as failed and settle as undelivered on their lane.
            m_stats.failed += static_cast<int>(lane->pending.size());
            for (const Part& part : lane->pending)
                Settle(part, false, lost);
            lane->pending.clear();
        }
    }
    // Called without the mutex held, as in Work, so listener callbacks never run under the lock.
    ReportLost(lost);
}

void Notifier::Settle(const Part& part, bool sent, std::vector<NotifyMessage>& lost)
{
    Share& share = *part.share;
    share.failed = share.failed || !sent;
    // Returns until the last part of this share settles; one failed part makes the whole share
    // undelivered.
    if (--share.partsLeft > 0)
        return;
    Posted& posted = *share.posted;
    posted.delivered = posted.delivered || !share.failed;
    // Example: lane A fails one of three parts and lane B delivers both of its parts; delivered
    // becomes true and nothing is lost.
    if (--posted.lanesLeft == 0 && !posted.delivered)
        lost.push_back(std::move(posted.message));
}

void Notifier::ReportLost(const std::vector<NotifyMessage>& lost)
{
    if (m_listener)
        for (const NotifyMessage& message : lost)
            m_listener->Undelivered(message);
}

std::vector<std::string> Notifier::ChannelNames() const
{
    std::vector<std::string> names;
    for (const auto& lane : m_lanes)
        names.push_back(lane->channel->Name());
    return names;
}

void Notifier::Post(NotifyMessage message)
{
    std::vector<NotifyMessage> one;
    one.push_back(std::move(message));
    Post(std::move(one));
}

void Notifier::Post(std::vector<NotifyMessage> messages)
{
    if (messages.empty())
        return;
    // With no channels, messages go straight back to the listener and the stats are not touched.
    if (m_lanes.empty()) { // delivered nowhere
        ReportLost(messages);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        for (NotifyMessage& message : messages) {
            auto posted = std::make_shared<Posted>();
            // Set under the mutex before any part is queued, so no worker can settle a share
            // before the count exists.
            posted->lanesLeft = static_cast<int>(m_lanes.size());
            for (auto& lane : m_lanes) {
                // a text longer than the peer takes goes as several messages, split at line ends
                const std::vector<std::string> parts = SplitText(message.text, lane->channel->MaxTextBytes());
                auto share = std::make_shared<Share>();
                share->posted = posted;
                share->partsLeft = static_cast<int>(parts.size());
                for (const std::string& text : parts) {
                    // Each part copies the whole message and replaces only its text; stats.posted
                    // counts parts, not messages.
                    Part part { message, share };
                    part.message.text = text;
                    lane->pending.push_back(std::move(part));
                }
                m_stats.posted += static_cast<int>(parts.size());
            }
            // Moved only after every lane has copied it.
            posted->message = std::move(message);
        }
    }
    m_wake.notify_all();
}

bool Notifier::Flush(std::chrono::milliseconds timeout, std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    // The predicate is checked again on each notify, which a worker sends at the end of every
    // batch.
    return m_wake.wait_for(lock, stop, timeout, [this] {
        for (const auto& lane : m_lanes)
            if (lane->busy || !lane->pending.empty())
                return false;
        return true;
    });
}

int Notifier::Undelivered() const
{
    std::lock_guard lock(m_mutex);
    return m_stats.posted - m_stats.delivered - m_stats.failed;
}

NotifyStats Notifier::Stats() const
{
    std::lock_guard lock(m_mutex);
    return m_stats;
}

std::vector<Notifier::Part> Notifier::TakeNext(Lane& lane, int freeSlots)
{
    std::vector<Part> taken;
    taken.push_back(std::move(lane.pending.front()));
    lane.pending.pop_front();
    // freeSlots 0 means no limit; unless exactly one slot is left, a request carries one part.
    if (freeSlots != 1)
        return taken;
    // The last request of the minute: everything that waits goes with it, as far as the text allows.
    std::size_t bytes = taken.front().message.text.size();
    const std::size_t limit = lane.channel->MaxTextBytes();
    // Each joined part adds its text plus 2 bytes. Example: limit 100, first part 40, next 50
    // makes 92 and fits; a further 10 would make 104 and stops the taking, even if smaller parts
    // follow.
    while (!lane.pending.empty() && bytes + 2 + lane.pending.front().message.text.size() <= limit) {
        bytes += 2 + lane.pending.front().message.text.size();
        taken.push_back(std::move(lane.pending.front()));
        lane.pending.pop_front();
    }
    return taken;
}

bool Notifier::WaitForRoom(Lane& lane, int perMinute, std::unique_lock<std::mutex>& lock, std::stop_token stop)
{
    for (;;) {
        const auto now = Clock::now();
        while (!lane.sent.empty() && now - lane.sent.front() >= m_options.window)
            lane.sent.pop_front();
        if (static_cast<int>(lane.sent.size()) < perMinute)
            return true;
        const auto until = lane.sent.front() + m_options.window;
        // The always-false predicate makes the wait end only at the deadline or on stop; Post's
        // notifications do not cut it short.
        m_wake.wait_until(lock, stop, until, [] { return false; });
        if (stop.stop_requested())
            return false;
    }
}

void Notifier::Work(Lane& lane, std::stop_token stop)
{
    const int perMinute = lane.channel->PerMinute();
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        // Returns false only when stop was requested.
        if (!m_wake.wait(lock, stop, [&] { return !lane.pending.empty(); }))
            break;
        int freeSlots = 0;
        if (perMinute > 0) {
            const auto now = Clock::now();
            while (!lane.sent.empty() && now - lane.sent.front() >= m_options.window)
                lane.sent.pop_front();
            freeSlots = perMinute - static_cast<int>(lane.sent.size());
            if (freeSlots <= 0) {
                const auto until = lane.sent.front() + m_options.window;
                m_wake.wait_until(lock, stop, until, [] { return false; });
                // Sleeps until the oldest send leaves the window, then loops to recount.
                continue;
            }
        }
        // A perMinute of 0 or less means no limit; passing 0 makes TakeNext never batch.
        const std::vector<Part> batch = TakeNext(lane, perMinute > 0 ? freeSlots : 0);
        std::vector<NotifyMessage> carried;
        for (const Part& part : batch)
            carried.push_back(part.message);
        const NotifyMessage message = BatchMessage(carried);
        const int count = static_cast<int>(batch.size());
        // Stays true while the mutex is released for the send, so Flush never sees this lane idle
        // between taking parts and settling them.
        lane.busy = true;

        SendOutcome outcome;
        // A tries value of 0 or less still makes one attempt.
        for (int attempt = 1; attempt <= std::max(1, m_options.tries); ++attempt) {
            // a try is a message too: it waits for room in the robot's minute like any other
            if (perMinute > 0 && !WaitForRoom(lane, perMinute, lock, stop)) {
                outcome = SendOutcome { SendOutcome::Status::Failed, "已停止" };
                break;
            }
            // Every attempt, retries included, takes a slot in the window.
            if (perMinute > 0)
                lane.sent.push_back(Clock::now());
            lock.unlock();
            // The send runs without the mutex, so Post and the other lanes go on meanwhile.
            outcome = lane.channel->Send(message, stop);
            lock.lock();
            if (outcome.status != SendOutcome::Status::Retry || stop.stop_requested()
                || attempt == std::max(1, m_options.tries))
                break;
            // The pause doubles each time: with the defaults, 2000 ms after the first try and 4000
            // ms after the second.
            const auto wait = m_options.backoff * (1 << (attempt - 1));
            // The wait ends only at the timeout or on stop; a stop ends the tries and keeps the
            // last outcome.
            if (m_wake.wait_for(lock, stop, wait, [] { return false; }) || stop.stop_requested())
                break;
        }
        if (outcome.sent()) {
            // The counts are parts, so a batch of several parts adds all of them.
            m_stats.delivered += count;
            if (m_listener) {
                lock.unlock();
                m_listener->Delivered(lane.channel->Name(), message.title);
                lock.lock();
            }
        } else {
            NotifyFailure failure { lane.channel->Name(), message.title,
                outcome.reason.empty() ? std::string("已停止") : outcome.reason, count };
            m_stats.failed += count;
            m_stats.failures.push_back(failure);
            if (m_listener) {
                lock.unlock();
                m_listener->DeliveryFailed(failure);
                lock.lock();
            }
        }
        std::vector<NotifyMessage> lost;
        // Every part of the batch settles with the one outcome of its single request.
        for (const Part& part : batch)
            Settle(part, outcome.sent(), lost);
        if (!lost.empty()) {
            lock.unlock();
            ReportLost(lost);
            lock.lock();
        }
        lane.busy = false; // only now: Flush returns after the listener has heard
        m_wake.notify_all();
    }
}

} // namespace shangque
