// Delivery through the simulator's robots: signing, retries and giving up, the rate limit with
// batching, and the webhook body.
#include "notify/Notifier.h"
#include "SimHostsTest.h"
#include "SimRobots.h"
#include "TempDir.h"
#include "notify/WatcherAlerts.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace shangque::test {
namespace {

// Records each delivery failure the notifier reports. Entries are appended under the mutex, and
// the tests read the list only after Flush has returned.
class FailureLog : public NotifyListener {
public:
    void DeliveryFailed(const NotifyFailure& failure) override
    {
        std::lock_guard lock(mutex);
        failures.push_back(failure);
    }
    std::mutex mutex;
    std::vector<NotifyFailure> failures;
};

class NotifierTest : public SimHostsTest {
protected:
    // The simulated robots keep received messages, scripts and secrets in shared state, cleared
    // before and after each test so nothing carries over.
    void SetUp() override
    {
        SimHostsTest::SetUp();
        SimRobots::Clear();
    }
    void TearDown() override
    {
        SimRobots::Clear();
        SimHostsTest::TearDown();
    }

    std::string DingTalkUrl(const std::string& token) { return sim().BaseUrl() + "/robot/send?access_token=" + token; }
    std::string WeComUrl(const std::string& key) { return sim().BaseUrl() + "/cgi-bin/webhook/send?key=" + key; }

    // Builds a notifier with one channel, reporting to the shared failure log.
    std::unique_ptr<Notifier> Make(std::unique_ptr<NotifyChannel> channel, NotifierOptions options = Fast())
    {
        std::vector<std::unique_ptr<NotifyChannel>> channels;
        channels.push_back(std::move(channel));
        return std::make_unique<Notifier>(std::move(channels), options, log);
    }
    // A 1 ms backoff keeps the retry cases quick; every other option keeps its default, including
    // the rate window.
    static NotifierOptions Fast()
    {
        NotifierOptions options;
        options.backoff = std::chrono::milliseconds(1);
        return options;
    }
    // Distinct texts let tests find each message, even inside a batched request.
    static NotifyMessage Numbered(int n)
    {
        NotifyMessage message = TestMessage();
        message.text = "消息" + std::to_string(n) + "号";
        return message;
    }

    std::shared_ptr<FailureLog> log = std::make_shared<FailureLog>();
};

TEST_F(NotifierTest, SignedDingTalkMessageArrivesAndAWrongSecretFailsAtOnce)
{
    // The simulated robot checks signatures for token tok against this secret.
    SimRobots::SetSecret("tok", "SECgood");
    auto notifier = Make(std::make_unique<DingTalkRobot>(DingTalkUrl("tok"), "SECgood"));
    notifier->Post(TestMessage());
    // Flush returns true once everything posted has been settled within the time given.
    ASSERT_TRUE(notifier->Flush(std::chrono::seconds(10)));
    auto received = SimRobots::Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0].signed_ok);
    EXPECT_EQ(received[0].errcode, 0);
    EXPECT_EQ(received[0].content, TestMessage().text);
    EXPECT_EQ(notifier->Stats().delivered, 1);

    SimRobots::Clear();
    SimRobots::SetSecret("tok", "SECgood");
    auto wrong = Make(std::make_unique<DingTalkRobot>(DingTalkUrl("tok"), "SECwrong"));
    wrong->Post(TestMessage());
    ASSERT_TRUE(wrong->Flush(std::chrono::seconds(10)));
    // The robot refuses the bad signature, and the notifier gives up after that one request.
    EXPECT_EQ(SimRobots::Received().size(), 1u); // a bad signature is not tried again
    const NotifyStats stats = wrong->Stats();
    EXPECT_EQ(stats.failed, 1);
    ASSERT_EQ(log->failures.size(), 1u);
    EXPECT_EQ(log->failures[0].channel, "钉钉机器人");
    EXPECT_EQ(log->failures[0].title, "测试消息");
    // The reason includes the robot's error code but neither the secret nor the token from the
    // URL.
    EXPECT_NE(log->failures[0].reason.find("310000"), std::string::npos);
    EXPECT_EQ(log->failures[0].reason.find("SEC"), std::string::npos);
    EXPECT_EQ(log->failures[0].reason.find("tok"), std::string::npos);
}

TEST_F(NotifierTest, RetriesNetworkTroubleThreeTimesThenGivesUpAndSaysSo)
{
    struct Case {
        std::vector<std::string> answers;
        std::size_t requests;
        bool delivered;
    };
    // Each case gives the robot's scripted answers in order, the number of requests expected, and
    // whether the message got through. Failures and rate-limit answers are tried again, up to
    // three requests in all, so the fourth "ok" is never reached; a bad token ends things after
    // one request.
    const Case cases[] = {
        { { "fail", "ok" }, 2, true },
        { { "ratelimit", "fail", "ok" }, 3, true },
        { { "fail", "fail", "fail", "ok" }, 3, false },
        { { "badtoken" }, 1, false },
    };
    for (const Case& c : cases) {
        SimRobots::Clear();
        log->failures.clear();
        SimRobots::Script("key", c.answers);
        auto notifier = Make(std::make_unique<WeComRobot>(WeComUrl("key")));
        notifier->Post(NewRefundsMessage({ { "880001", "9.9", "", "", "" } }));
        ASSERT_TRUE(notifier->Flush(std::chrono::seconds(10)));
        EXPECT_EQ(SimRobots::Received().size(), c.requests) << c.answers.front();
        const NotifyStats stats = notifier->Stats();
        EXPECT_EQ(stats.delivered, c.delivered ? 1 : 0);
        EXPECT_EQ(stats.failed, c.delivered ? 0 : 1);
        EXPECT_EQ(log->failures.size(), c.delivered ? 0u : 1u);
        if (!c.delivered) {
            // The failure is reported under the message's title.
            EXPECT_EQ(log->failures[0].title, "新退款申请");
        }
    }
}

TEST_F(NotifierTest, TheTwentiethMessageOfAMinuteCarriesTheRestAndLaterOnesWait)
{
    // 25 messages are posted at once to a robot whose minute allows 20 requests.
    auto notifier = Make(std::make_unique<WeComRobot>(WeComUrl("busy")));
    std::vector<NotifyMessage> messages;
    for (int i = 1; i <= 25; ++i)
        messages.push_back(Numbered(i));
    notifier->Post(std::move(messages));
    ASSERT_TRUE(notifier->Flush(std::chrono::seconds(20)));

    const auto received = SimRobots::Received();
    // Only 20 requests go out; the twentieth carries messages 20 to 25 together.
    ASSERT_EQ(received.size(), 20u);
    for (const auto& message : received)
        EXPECT_EQ(message.errcode, 0); // the robot's own limit was never hit
    for (int i = 1; i <= 25; ++i) {
        const std::string text = "消息" + std::to_string(i) + "号";
        EXPECT_EQ(std::count_if(received.begin(), received.end(),
                      [&](const SimRobotMessage& m) { return m.content.find(text) != std::string::npos; }),
            1)
            << text;
    }
    // Messages inside a batch are separated by a blank line.
    EXPECT_NE(received.back().content.find("消息20号\n\n消息21号"), std::string::npos);
    // delivered counts messages, not requests, so the total is 25.
    EXPECT_EQ(notifier->Stats().delivered, 25);

    // the minute is full: the next message waits for it instead of being refused by the robot
    notifier->Post(Numbered(26));
    // The minute has not passed, so the 26th message stays queued and Flush times out without a
    // new request.
    EXPECT_FALSE(notifier->Flush(std::chrono::milliseconds(300)));
    EXPECT_EQ(SimRobots::Received().size(), 20u);
}

TEST_F(NotifierTest, ALongAlertArrivesWholeInSeveralMessagesWithinTheRobotsLimit)
{
    // 120 refund rows with distinct order numbers, giving a text far beyond the WeCom limit.
    std::vector<AlertRow> rows;
    for (int k = 0; k < 120; ++k) {
        AlertRow row { std::to_string(300101 + k % 3), "19.9", "2026-12-13 10:00:00", "张三", "13800131000" };
        row.order_sn = "201212-445566" + std::to_string(100000 + k);
        rows.push_back(row);
    }
    const NotifyMessage message = NewRefundsMessage(rows);
    std::vector<std::unique_ptr<NotifyChannel>> channels;
    channels.push_back(std::make_unique<WeComRobot>(WeComUrl("long")));
    // With an empty secret the DingTalk robot is used unsigned.
    channels.push_back(std::make_unique<DingTalkRobot>(DingTalkUrl("long"), ""));
    Notifier notifier(std::move(channels), Fast(), log);
    notifier.Post(message);
    ASSERT_TRUE(notifier.Flush(std::chrono::seconds(20)));

    for (const char* robot : { "wecom", "dingtalk" }) {
        std::vector<SimRobotMessage> received;
        for (const SimRobotMessage& m : SimRobots::Received())
            if (m.robot == robot)
                received.push_back(m);
        // Each robot gets the text split at its own byte limit, 2048 for WeCom and 20000 for
        // DingTalk, in as many parts as SplitText gives.
        const std::size_t limit = std::string(robot) == "wecom" ? 2048 : 20000;
        EXPECT_EQ(received.size(), SplitText(message.text, limit).size()) << robot;
        if (std::string(robot) == "wecom") {
            EXPECT_GT(received.size(), 1u);
        }
        for (const SimRobotMessage& m : received) {
            EXPECT_EQ(m.errcode, 0) << robot;
            EXPECT_LE(m.content.size(), limit) << robot;
            EXPECT_EQ(m.content.find("…"), std::string::npos) << robot; // never cut
        }
        // Each order number appears in exactly one part for each robot.
        for (const AlertRow& row : rows)
            EXPECT_EQ(std::count_if(received.begin(), received.end(),
                          [&](const SimRobotMessage& m) { return m.content.find(row.order_sn) != std::string::npos; }),
                1)
                << robot << " " << row.order_sn;
    }
    const NotifyStats stats = notifier.Stats();
    EXPECT_EQ(stats.delivered, stats.posted); // every part counts, and every part arrived
    EXPECT_EQ(stats.failed, 0);
}

TEST_F(NotifierTest, TriesAgainNeverMoreThanTheRobotsMinuteAllows)
{
    // a robot that always says "later": 10 messages × 3 tries would be 30 requests in a minute
    class Busy : public NotifyChannel {
    public:
        explicit Busy(std::shared_ptr<std::atomic<int>> sends)
            : m_sends(std::move(sends))
        {
        }
        std::string Name() const override { return "忙"; }
        // Always answers Retry, so every try uses up one request of the minute.
        SendOutcome Send(const NotifyMessage&, std::stop_token) override
        {
            ++*m_sends;
            return { SendOutcome::Status::Retry, "稍后再试" };
        }

    private:
        std::shared_ptr<std::atomic<int>> m_sends;
    };
    auto sends = std::make_shared<std::atomic<int>>(0);
    auto notifier = Make(std::make_unique<Busy>(sends));
    for (int i = 1; i <= 10; ++i)
        notifier->Post(Numbered(i));
    // Waits up to 5 s (250 × 20 ms) for the sends to reach 20.
    for (int i = 0; i < 250 && *sends < 20; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Retries share the minute's budget with first tries, so ten messages stop at 20 sends and
    // Flush cannot finish within 300 ms.
    EXPECT_FALSE(notifier->Flush(std::chrono::milliseconds(300)));
    EXPECT_EQ(*sends, 20); // the minute is full; the rest waits for it
}

TEST_F(NotifierTest, ADesktopMessageThatCouldNotBeShownIsNotDelivered)
{
    class NoTray : public DesktopNotifySink {
    public:
        // A non-empty return is the reason the message could not be shown.
        std::string ShowDesktopMessage(const std::string&, const std::string&, std::stop_token) override
        {
            return "托盘图标不可用";
        }
    };
    auto notifier = Make(std::make_unique<DesktopChannel>(std::make_shared<NoTray>()));
    notifier->Post(TestMessage());
    ASSERT_TRUE(notifier->Flush(std::chrono::seconds(10)));
    // The desktop channel counts that as a failure and passes the returned text on as the reason.
    EXPECT_EQ(notifier->Stats().delivered, 0);
    EXPECT_EQ(notifier->Stats().failed, 1);
    ASSERT_EQ(log->failures.size(), 1u);
    EXPECT_EQ(log->failures[0].reason, "托盘图标不可用");
}

// Counts what it is given (the simulator's robots keep the real one-minute limit).
class CountingChannel : public NotifyChannel {
public:
    explicit CountingChannel(std::shared_ptr<std::atomic<int>> sends)
        : m_sends(std::move(sends))
    {
    }
    std::string Name() const override { return "计数"; }
    // Always succeeds, so only the notifier's own rate limit decides how many sends happen.
    SendOutcome Send(const NotifyMessage&, std::stop_token) override
    {
        ++*m_sends;
        return { SendOutcome::Status::Sent, {} };
    }

private:
    std::shared_ptr<std::atomic<int>> m_sends;
};

TEST_F(NotifierTest, AWaitingMessageGoesOutWhenTheWindowPasses)
{
    NotifierOptions options = Fast();
    // With a 200 ms window the limit of 20 sends applies per 200 ms, so the test can watch a
    // window pass.
    options.window = std::chrono::milliseconds(200);
    auto sends = std::make_shared<std::atomic<int>>(0);
    auto notifier = Make(std::make_unique<CountingChannel>(sends), options);
    std::vector<NotifyMessage> messages;
    for (int i = 1; i <= 21; ++i)
        messages.push_back(Numbered(i));
    notifier->Post(std::move(messages));
    ASSERT_TRUE(notifier->Flush(std::chrono::seconds(20)));
    // 21 messages take 20 sends because the twentieth also carries message 21.
    EXPECT_EQ(*sends, 20);
    notifier->Post(Numbered(22));
    ASSERT_TRUE(notifier->Flush(std::chrono::seconds(20)));
    EXPECT_EQ(notifier->Stats().delivered, 22);
    // The 22nd waited for the next window and went out alone, making 21 sends and 22 deliveries.
    EXPECT_EQ(*sends, 21);
}

TEST_F(NotifierTest, GenericWebhookGetsTheEventAsJsonAndEveryChannelGetsEveryMessage)
{
    std::vector<std::unique_ptr<NotifyChannel>> channels;
    // A generic webhook on the simulator receives the event as a JSON body.
    channels.push_back(std::make_unique<GenericWebhook>(sim().BaseUrl() + "/__webhook/shop"));
    channels.push_back(std::make_unique<WeComRobot>(WeComUrl("k")));
    Notifier notifier(std::move(channels), Fast(), log);
    // A rank move from place 5 to 0: the item left the pages.
    notifier.Post(RankDropMessage({ { "关键词", "880001", "女鞋", 5, 0, true, false } }));
    ASSERT_TRUE(notifier.Flush(std::chrono::seconds(10)));
    const auto received = SimRobots::Received();
    ASSERT_EQ(received.size(), 2u);
    const auto hook
        = std::find_if(received.begin(), received.end(), [](const SimRobotMessage& m) { return m.robot == "webhook"; });
    ASSERT_NE(hook, received.end());
    EXPECT_NE(hook->body.find("\"event\":\"rank_drop\""), std::string::npos);
    EXPECT_NE(hook->body.find("\"goods_id\":\"880001\""), std::string::npos);
    // posted counts once per channel, so one message to two channels is 2.
    EXPECT_EQ(notifier.Stats().posted, 2);
    EXPECT_EQ(notifier.Stats().delivered, 2);
}

TEST_F(NotifierTest, AnUnreachableRobotDoesNotHoldUpTheOthers)
{
    std::vector<std::unique_ptr<NotifyChannel>> channels;
    // Port 1 on this machine refuses the connection, so this robot waits out the 30 s backoff
    // between tries.
    channels.push_back(std::make_unique<WeComRobot>("http://127.0.0.1:1/cgi-bin/webhook/send?key=x"));
    channels.push_back(std::make_unique<DingTalkRobot>(DingTalkUrl("ok"), ""));
    NotifierOptions options;
    options.backoff = std::chrono::seconds(30); // the dead robot waits between tries
    Notifier notifier(std::move(channels), options, log);
    notifier.Post(TestMessage());
    for (int i = 0; i < 200 && SimRobots::Received().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The working DingTalk robot got the message while the other channel was still waiting to try
    // again.
    EXPECT_EQ(SimRobots::Received().size(), 1u);
    // Flush gives up after 50 ms because the unreachable channel is still pending.
    EXPECT_FALSE(notifier.Flush(std::chrono::milliseconds(50)));
    // stopping ends the wait at once; the message that never arrived is counted
}

// The window's and the CLI's listener: a watcher's alert that went out nowhere is forgotten.
class Forgetting : public NotifyListener {
public:
    explicit Forgetting(AlertMemory& memory)
        : m_memory(memory)
    {
    }
    void DeliveryFailed(const NotifyFailure&) override { }
    // Each message that reached no channel goes to ForgetUndelivered, which takes its keys out of
    // the memory so the next pass alerts them again.
    void Undelivered(const NotifyMessage& message) override
    {
        ++undelivered;
        ForgetUndelivered(m_memory, message);
    }
    std::atomic<int> undelivered { 0 };

private:
    AlertMemory& m_memory;
};

TEST_F(NotifierTest, ARefundAlertDeliveredNowhereIsAlertedAgainByTheNextPass)
{
    // Order numbers run from 201212-500000 to 201212-500119.
    std::vector<RefundRow> rows(120);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        rows[k].order_sn = "201212-" + std::to_string(500000 + k);
        rows[k].goods_id = "300101";
        rows[k].amount = "19.9";
    }
    struct Case {
        const char* name;
        std::size_t rows; // 120: the 企业微信 robot gets the alert in several parts
        std::vector<std::string> wecom; // its answers
        bool dingtalk; // a second, working channel
        bool remembered;
    };
    // With two channels, delivery to the DingTalk robot counts, so the keys stay. With 120 rows,
    // the first part gets through and the second is refused with a bad token, so the whole alert
    // counts as undelivered.
    const Case cases[] = {
        { "refused every try", 1, { "fail", "fail", "fail" }, false, false },
        { "delivered", 1, {}, false, true },
        { "one of two channels failing", 1, { "badtoken" }, true, true },
        { "a later part refused", 120, { "ok", "badtoken" }, false, false },
    };
    for (const Case& c : cases) {
        SimRobots::Clear();
        SimRobots::Script("key", c.wecom);
        TempDir dir;
        AlertMemory memory(dir.path() / AlertMemory::kFileName);
        auto listener = std::make_shared<Forgetting>(memory);
        // Each case alerts on the first c.rows rows.
        const std::vector<RefundRow> pass(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(c.rows));
        {
            // The notifier lives in its own block, so it is destroyed before the listener and the
            // memory are checked.
            std::vector<std::unique_ptr<NotifyChannel>> channels;
            channels.push_back(std::make_unique<WeComRobot>(WeComUrl("key")));
            if (c.dingtalk)
                channels.push_back(std::make_unique<DingTalkRobot>(DingTalkUrl("ok"), ""));
            Notifier notifier(std::move(channels), Fast(), listener);
            auto alert = RefundsAlert(pass, memory, 100);
            ASSERT_TRUE(alert) << c.name;
            // The alert carries one memory key per row.
            EXPECT_EQ(alert->memory_keys.size(), c.rows) << c.name;
            notifier.Post(std::move(*alert));
            ASSERT_TRUE(notifier.Flush(std::chrono::seconds(20))) << c.name;
        }
        EXPECT_EQ(listener->undelivered, c.remembered ? 0 : 1) << c.name;
        const auto next = RefundsAlert(pass, memory, 200);
        // An alert delivered anywhere stays remembered, so the next pass gives none; one delivered
        // nowhere comes back.
        EXPECT_EQ(next.has_value(), !c.remembered) << c.name;
        if (next) {
            EXPECT_EQ(next->memory_keys.size(), c.rows) << c.name; // the whole alert, every order number
            // The alert that comes back starts again at the first order number, including rows
            // whose part had already gone through.
            EXPECT_NE(next->text.find("订单号 201212-500000 "), std::string::npos) << c.name;
        }
    }
}

TEST_F(NotifierTest, MessagesBatchedIntoAFailedRequestAreEachHandedBack)
{
    // the last request of the robot's minute carries the messages still waiting; this one is refused
    class RefusesBatches : public NotifyChannel {
    public:
        std::string Name() const override { return "批量"; }
        SendOutcome Send(const NotifyMessage& message, std::stop_token) override
        {
            // Only batch requests are refused; single messages go through.
            if (message.kind == NotifyKind::Batch)
                return { SendOutcome::Status::Failed, "拒收" };
            return { SendOutcome::Status::Sent, {} };
        }
    };
    struct Heard : public NotifyListener {
        void DeliveryFailed(const NotifyFailure&) override { }
        void Undelivered(const NotifyMessage& message) override
        {
            std::lock_guard lock(mutex);
            texts.push_back(message.text);
        }
        std::mutex mutex;
        std::vector<std::string> texts;
    };
    auto heard = std::make_shared<Heard>();
    {
        // The notifier is destroyed at the end of this block, before the heard texts are checked.
        std::vector<std::unique_ptr<NotifyChannel>> channels;
        channels.push_back(std::make_unique<RefusesBatches>());
        Notifier notifier(std::move(channels), Fast(), heard);
        std::vector<NotifyMessage> messages;
        for (int i = 1; i <= 22; ++i)
            messages.push_back(Numbered(i));
        notifier.Post(std::move(messages));
        ASSERT_TRUE(notifier.Flush(std::chrono::seconds(10)));
        // The refused batch held messages 20, 21 and 22, and each counts as one failure.
        EXPECT_EQ(notifier.Stats().failed, 3);
    }
    // Undelivered is called once for each message in the batch, with that message's own text
    // rather than the joined text.
    EXPECT_EQ(heard->texts, (std::vector<std::string> { "消息20号", "消息21号", "消息22号" }));
}

} // namespace
} // namespace shangque::test
