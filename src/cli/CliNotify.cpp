/*
 * Delivers a command's alerts to the notify channels set in the settings file. Open builds the
 * channels and a Notifier whose Listener collects delivery failures and passes undelivered
 * messages to ForgetUndelivered on the shared AlertMemory; until Open succeeds, every Post does
 * nothing. Commands post alerts during the run, and Finish then waits for delivery within a
 * timeout, prints the failures, and turns exit code 0 into 1 when any alert failed. Its messages
 * to the user are in Chinese.
 */
#include "CliNotify.h"

#include "CliContext.h"
#include "StopSignals.h"
#include "store/SettingsFile.h"

#include <algorithm>
#include <optional>

namespace shangque {

namespace {

// A function-local static, so test options persist across Open calls; empty means Open uses
// default NotifierOptions.
std::optional<NotifierOptions>& TestOptions()
{
    static std::optional<NotifierOptions> options;
    return options;
}

} // namespace

class CliNotify::Listener : public NotifyListener {
public:
    explicit Listener(std::shared_ptr<AlertMemory> memory)
        : m_memory(std::move(memory))
    {
    }
    // The notifier reports messages it gave up on here, and they are removed from the shared
    // memory through ForgetUndelivered.
    void Undelivered(const NotifyMessage& message) override { ForgetUndelivered(*m_memory, message); }
    void DeliveryFailed(const NotifyFailure& failure) override
    {
        // The mutex guards the list between DeliveryFailed and Take, which may run on different
        // threads.
        std::lock_guard lock(m_mutex);
        m_failures.push_back(failure);
    }
    std::vector<NotifyFailure> Take()
    {
        std::lock_guard lock(m_mutex);
        // The list is emptied as it is taken, so each failure is printed only once.
        return std::exchange(m_failures, {});
    }

private:
    const std::shared_ptr<AlertMemory> m_memory;
    std::mutex m_mutex;
    std::vector<NotifyFailure> m_failures;
};

CliNotify::CliNotify() = default;
CliNotify::~CliNotify() = default;

void CliNotify::SetOptionsForTesting(const NotifierOptions* options)
{
    if (options)
        TestOptions() = *options;
    else
        TestOptions().reset();
}

bool CliNotify::Open(const CliContext& ctx, NotifyChannelSet set)
{
    SettingsFile file(SettingsFile::DefaultPath());
    // Without a readable settings file no notifier is made, and later Posts do nothing.
    if (!file.Load()) {
        ctx.Message("提醒未发送：设置文件 " + file.path().string() + " 无法读取");
        return false;
    }
    std::vector<std::string> problems;
    m_settings = NotifySettings::Load(file, &problems);
    // Problems from both loading and building are printed, even when some channels still work.
    auto channels = BuildNotifyChannels(m_settings, set, nullptr, &problems);
    for (const std::string& problem : problems)
        ctx.Message(problem);
    if (channels.empty()) {
        ctx.Message("提醒未设置：在设置文件 " + file.path().string()
            + " 的 [notify] 里填写 dingtalk_webhook、wecom_webhook 或 generic_webhook");
        return false;
    }
    // The memory is shared between the listener and the alert builders in PostNew.
    m_memory = std::make_shared<AlertMemory>();
    m_listener = std::make_shared<Listener>(m_memory);
    m_notifier
        = std::make_unique<Notifier>(std::move(channels), TestOptions().value_or(NotifierOptions {}), m_listener);
    return true;
}

void CliNotify::Post(NotifyMessage message)
{
    if (m_notifier)
        m_notifier->Post(std::move(message));
}

std::chrono::milliseconds CliNotify::PaceAfterPass(const CliContext& ctx, WatchBackoff& backoff, bool refused,
    bool succeeded, const std::string& watcher, const std::string& reason)
{
    WatcherPace pace = PaceWatcher(backoff, refused, succeeded, watcher, reason);
    // The pacing note is printed only when the pass was refused.
    if (pace.pace.refused)
        ctx.Message(pace.pace.note);
    if (pace.alert)
        Post(std::move(*pace.alert));
    // The wait before the next pass, as PaceWatcher computed it.
    return pace.pace.next;
}

void CliNotify::Post(std::vector<NotifyMessage> messages)
{
    if (m_notifier)
        m_notifier->Post(std::move(messages));
}

bool CliNotify::ReportFailures(const CliContext& ctx)
{
    if (!m_listener)
        return true;
    const auto failures = m_listener->Take();
    for (const NotifyFailure& failure : failures)
        ctx.Message("提醒发送失败：" + failure.channel + "，" + failure.title
            + (failure.messages > 1 ? "（" + std::to_string(failure.messages) + "条）" : "") + "：" + failure.reason);
    // m_failed stays set once any failure has been seen.
    m_failed = m_failed || !failures.empty();
    return failures.empty();
}

int CliNotify::Finish(const CliContext& ctx, int code, std::chrono::milliseconds timeout)
{
    return Finish(ctx, code, StopSignals::Second(), timeout);
}

int CliNotify::Finish(const CliContext& ctx, int code, std::stop_token interrupt, std::chrono::milliseconds timeout)
{
    if (!m_notifier)
        return code;
    // a delivery that takes a while (a robot unreachable, retries) is said, so that a merchant who pressed
    // Ctrl+C knows what the program still waits for and how to end it
    const auto glance = std::min(timeout, std::chrono::milliseconds(1000));
    bool delivered = m_notifier->Flush(glance, interrupt);
    if (!delivered && !interrupt.stop_requested() && timeout > glance) {
        ReportFailures(ctx);
        ctx.Message("正在等待 " + std::to_string(m_notifier->Undelivered()) + " 条提醒送达（再按 Ctrl+C 放弃等待）");
        delivered = m_notifier->Flush(timeout - glance, interrupt);
    }
    if (!delivered) {
        const int left = m_notifier->Undelivered();
        if (interrupt.stop_requested()) {
            ReportFailures(ctx);
            m_notifier.reset(); // the request on its way is dropped at once
            ctx.Message("已停止等待：" + std::to_string(left) + " 条提醒未送达");
            // An interrupted wait exits with 1 whatever the command's code was.
            return 1;
        }
        ctx.Message("提醒未能全部发出：等待超时，" + std::to_string(left) + " 条未发送");
        m_failed = true;
    }
    ReportFailures(ctx);
    // Only a code of 0 is changed to 1 after a failure; other codes pass through.
    return m_failed && code == 0 ? 1 : code;
}

void CliNotify::PostGroupOrders(const CliContext& ctx, const std::vector<GroupOrderRow>& rows)
{
    if (!rows.empty())
        PostNew(ctx, [&rows](AlertMemory& memory) { return GroupOrdersAlert(rows, memory, AlertClockNow()); });
}

void CliNotify::PostRefunds(const CliContext& ctx, const std::vector<RefundRow>& rows)
{
    if (!rows.empty())
        PostNew(ctx, [&rows](AlertMemory& memory) { return RefundsAlert(rows, memory, AlertClockNow()); });
}

void CliNotify::PostNew(
    const CliContext& ctx, const std::function<std::optional<NotifyMessage>(AlertMemory&)>& alertOf)
{
    if (!m_notifier)
        return; // nothing goes out, so nothing counts as alerted
    // alertOf builds a message from the rows and the memory; an empty result means nothing to
    // post.
    if (auto message = alertOf(*m_memory))
        Post(std::move(*message));
    // A memory error is printed, but the alert already built is still posted.
    if (!m_memory->error().empty())
        ctx.Message(m_memory->error());
}

} // namespace shangque
