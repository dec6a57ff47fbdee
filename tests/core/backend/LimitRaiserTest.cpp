// The limit raiser: its rules for the boxes and the new limit, the plan tables as read from the real-time
// lists, whole passes against the simulator (exact bodies, skipped plans, refusals, failed reads) and the
// timed loop (stop, restart, an amount that stops reading well).
#include "MerchantTestSession.h"

#include "backend/LimitRaiser.h"

#include <gmock/gmock.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace shangque::test {
namespace {

using ::testing::ElementsAre;

// Each case is checked alone, so the expected message shows which check wins when several boxes
// are wrong. Empty boxes come before the ticked kinds, the kinds before the interval, and the
// interval before the amount. For example, amount "0" with interval "3" passes the interval and
// fails on the amount, while "50" with interval "2" fails on the interval.
TEST(LimitRaiserRules, ChecksTheBoxesInTheWindowsOrder)
{
    // An empty message means the input was accepted; only then is the amount, in thousandths of a
    // yuan, compared.
    struct Case {
        RaiseInput input;
        const char* message;
        std::int64_t amount;
    };
    // Amounts take at most three decimals: "32.3" gives 32300 and "2.01" gives 2010, while a
    // fourth decimal, as in "1.0005", is refused. Surrounding spaces are trimmed, so " 50 " gives
    // 50000. An interval too large, "99999999", gets the same message as letters. A fifth field of
    // "0" is refused with its own message.
    const Case cases[] = {
        { { "", "300", true, false }, "请填写时间和价格", 0 },
        { { "50", "", true, false }, "请填写时间和价格", 0 },
        { { "50", "300", false, false }, "请至少勾选一个推广类型", 0 },
        { { "50", "2", true, false }, "请时间不要小于3秒", 0 },
        { { "50", "abc", true, false }, "请填写正确的间隔秒数", 0 },
        { { "50", "99999999", true, false }, "请填写正确的间隔秒数", 0 },
        { { "0", "3", true, false }, "请填写正确的限额", 0 },
        { { "50", "3", true, false, "0" }, "请填写正确的最高限额", 0 },
        { { "abc", "3", true, false }, "请填写正确的限额", 0 },
        { { "-5", "3", true, false }, "请填写正确的限额", 0 },
        { { "1.0005", "3", false, true }, "请填写正确的限额", 0 },
        { { "32.3", "3", false, true }, "", 32300 },
        { { "2.01", "300", true, true }, "", 2010 },
        { { " 50 ", "300", true, false }, "", 50000 },
    };
    for (const Case& c : cases) {
        const RaiseSettings settings = LimitRaiser::CheckInput(c.input);
        EXPECT_EQ(settings.message, c.message) << c.input.amount_text << " / " << c.input.interval_text;
        if (settings.message.empty()) {
            EXPECT_EQ(settings.amount, c.amount) << c.input.amount_text;
        }
    }
}

// Both arguments and the result are in thousandths of a yuan, and 100000 (100 yuan) is the floor.
TEST(LimitRaiserRules, NewLimitIsSpendPlusAmountNeverBelowTheMinimum)
{
    // 50000 + 123456 = 173456 is above the floor, so the sum is kept.
    EXPECT_EQ(LimitRaiser::NewLimit(50000, 123456), 173456);
    // 10000 + 20000 = 30000 is under the floor, so 100000 is returned; zero plus zero lands on the
    // floor the same way.
    EXPECT_EQ(LimitRaiser::NewLimit(10000, 20000), 100000);
    EXPECT_EQ(LimitRaiser::NewLimit(0, 0), 100000);
    // A sum past INT64_MAX gives no limit rather than a wrapped value.
    EXPECT_EQ(LimitRaiser::NewLimit(INT64_MAX, 1), std::nullopt);
    // The plan id goes into the body as a JSON string, not a number, and a quote inside it is
    // escaped.
    EXPECT_EQ(LimitRaiser::LimitBody("3000000001", 173456), R"({"planId":"3000000001","maxCost":173456})");
    EXPECT_EQ(LimitRaiser::LimitBody("12\"3", 150000), R"({"planId":"12\"3","maxCost":150000})");
    // The plan list request asks for the first page of 100 plans.
    EXPECT_EQ(PlanFiguresBody(), R"({"pageNumber":1,"pageSize":100})");
}

TEST(LimitRaiserRules, ReadsThePlanTablesOfBothKinds)
{
    // Search answers use imprNum, clickNum and totalSpend, while scene answers use adImprNum,
    // adClkNum, spend and planGoodsNum; both kinds end up as the same thirteen cells.
    const PlanTableRead search = ParsePlanTable(PlanKind::Search,
        R"({"success":true,"result":{"result":[{"planId":3000000001,"planName":"夏季","maxCost":200000,)"
        R"("imprNum":12000,"clickNum":360,"totalSpend":123456,"payGmv":456789,"goodsNum":3,"status":1,"payOrderNum":12},)"
        R"({"planId":1001,"planName":"T恤","maxCost":150000,"imprNum":0,"clickNum":0,"totalSpend":0,"payGmv":0,)"
        R"("goodsNum":1,"status":2,"payOrderNum":0},{"planId":"x","planName":"坏","totalSpend":"12.5"}]}})");
    ASSERT_TRUE(search.ok);
    ASSERT_EQ(search.table.rows.size(), 3u);
    const PlanTableRow& first = search.table.rows[0];
    EXPECT_EQ(first.plan_id, "3000000001");
    // Spend stays in thousandths (123456) for the limit arithmetic, while the cells show it in
    // yuan.
    EXPECT_EQ(first.SpendUnits(), 123456);
    // Worked cells: maxCost 200000 shows "200" and status 1 shows as running. The click rate is
    // 360 / 12000 = 3%, payGmv over spend is 456.789 / 123.456 = "3.7", and spend per click is
    // 123.456 / 360 = "0.34". The leading "1" is the row number passed to Cells.
    EXPECT_THAT(first.Cells(1),
        ElementsAre(
            "1", "夏季", "3", "200", "12000", "360", "123.456", "456.789", "推广中", "3%", "3.7", "0.34", "12"));
    // zero over zero shows 0
    EXPECT_THAT(search.table.rows[1].Cells(2),
        ElementsAre("2", "T恤", "1", "150", "0", "0", "0", "0", "暂停", "0%", "0", "0", "0"));
    // A row with a non-digit id or a text spend is still listed, so the table shows it, but it
    // carries no id and no spend.
    EXPECT_EQ(search.table.rows[2].plan_id, ""); // not digits: never written
    EXPECT_EQ(search.table.rows[2].SpendUnits(), std::nullopt);

    const PlanTableRead scene = ParsePlanTable(PlanKind::Scene,
        R"({"success":true,"result":{"result":[{"planId":5001,"planGoodsNum":2,"planName":"场景","mallId":1,)"
        R"("scenesType":1,"maxCost":300000,"adImprNum":8000,"adClkNum":120,"spend":88000,"payOrderNum":5,)"
        R"("payGmv":0,"status":1}]}})");
    ASSERT_TRUE(scene.ok);
    // Scene cells: 120 / 8000 = 1.5%, 88 / 120 = "0.73", and a zero payGmv gives "0".
    EXPECT_THAT(scene.table.rows[0].Cells(1),
        ElementsAre("1", "场景", "2", "300", "8000", "120", "88", "0", "推广中", "1.5%", "0", "0.73", "5"));

    // A false success flag fails the read and carries error_msg as its message.
    const PlanTableRead refused = ParsePlanTable(PlanKind::Search, R"({"success":false,"error_msg":"会话已过期"})");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "会话已过期");
    // A success flag alone is not enough: without the plan list the read fails, and HTML that
    // merely contains true is not read as success.
    EXPECT_FALSE(ParsePlanTable(PlanKind::Search, R"({"success":true,"result":{}})").ok); // no list: not "no plans"
    EXPECT_FALSE(ParsePlanTable(PlanKind::Scene, "<html>true</html>").ok);
}

class LimitRaiserTest : public MerchantSimTest {
protected:
    // The simulator's plan tables, reset in SetUp before each test.
    SimPlanTables& plans() { return SimPlanTables::Of(sim()); }
    // Each recorded edit as "path body", in the order the simulator got them, so a test compares
    // both the endpoint and the exact JSON.
    std::vector<std::string> EditBodies()
    {
        std::vector<std::string> bodies;
        for (const SimLimitEdit& edit : plans().Edits())
            bodies.push_back(edit.path + " " + edit.body);
        return bodies;
    }
};

// Collects what a pass or loop reports; thread-safe, with waits for the loop tests.
struct Recorder : LimitRaiserSink {
    // Only the tables of the latest read are kept; tableReads counts the reads.
    void TablesRead(const PlanTable& s, const PlanTable& c) override
    {
        std::lock_guard lock(mutex);
        search = s;
        scene = c;
        ++tableReads;
    }
    void WouldSend(const std::string& path, const std::string& body) override
    {
        std::lock_guard lock(mutex);
        wouldSend.push_back(path + " " + body);
    }
    // passesRunning rises here and falls in PassEnded; seeing two at once marks overlapped, which
    // the loop test expects to stay false.
    void PassStarted() override
    {
        std::lock_guard lock(mutex);
        if (++passesRunning > 1)
            overlapped = true;
    }
    // Waiters are woken after each pass and each loop end, the two counts the loop tests wait on.
    void PassEnded(const RaisePass&) override
    {
        std::lock_guard lock(mutex);
        --passesRunning;
        ++passes;
        changed.notify_all();
    }
    void Message(const std::string& text) override
    {
        std::lock_guard lock(mutex);
        messages.push_back(text);
    }
    void LoopEnded(const std::string& failure) override
    {
        std::lock_guard lock(mutex);
        ++loopsEnded;
        endings.push_back(failure);
        changed.notify_all();
    }
    // Waits at most 20 seconds; a false result lets ASSERT_TRUE fail the test instead of hanging
    // it.
    template <class Predicate> bool WaitFor(Predicate predicate)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), predicate);
    }

    std::mutex mutex;
    std::condition_variable changed;
    PlanTable search, scene;
    int tableReads = 0;
    std::vector<std::string> wouldSend;
    std::vector<std::string> messages;
    int passesRunning = 0;
    int passes = 0;
    int loopsEnded = 0;
    std::vector<std::string> endings; // why each loop ended ("" after Stop)
    std::vector<std::string> retries;
    bool overlapped = false;
    // Records each failure the loop announces it will try again after.
    void Retrying(const std::string& failure, std::chrono::seconds) override
    {
        std::lock_guard lock(mutex);
        retries.push_back(failure);
    }
};

// Both kinds are ticked with amount 50 (50000). Search plan 3000000001 spends 123456 and gets
// 173456, while plans 1001 and 1002 hit the 100000 floor. Scene plans 5001 and 5002 get 88000 +
// 50000 = 138000 and 150500 + 50000 = 200500. Search writes go to editPlan and scene writes to
// maxCost, search first.
TEST_F(LimitRaiserTest, APassWritesSpendPlusAmountToEveryPlanOfTheTickedKinds)
{
    LimitRaiser raiser(session);
    Recorder sink;
    const RaisePass pass = raiser.RaiseLimitsOnce({ "50", "300", true, true }, sink);
    ASSERT_TRUE(pass.ok) << pass.message;
    EXPECT_THAT(EditBodies(),
        ElementsAre(R"(/venus/api/edit/editPlan {"planId":"3000000001","maxCost":173456})",
            R"(/venus/api/edit/editPlan {"planId":"1001","maxCost":100000})", // 20 + 50 < 100 yuan
            R"(/venus/api/edit/editPlan {"planId":"1002","maxCost":100000})",
            R"(/venus/api/target/edit/maxCost {"planId":"5001","maxCost":138000})",
            R"(/venus/api/target/edit/maxCost {"planId":"5002","maxCost":200500})"));
    // Every search write is sent as JSON with a UTF-8 charset.
    for (const SimRequestRecord& request : sim().RequestsTo("/venus/api/edit/editPlan"))
        EXPECT_EQ(request.Header("Content-Type"), "application/json; charset=UTF-8");
    // The plan result shows the new limit in yuan with three decimals.
    EXPECT_EQ(pass.plans[0].new_limit_yuan, "173.456");
    EXPECT_EQ(sink.search.rows[0].max_cost, "173.456"); // the tables were read again after the writes

    // only scene plans ticked: the search table is still read and shown, but no search plan is changed
    plans().Reset();
    Recorder sceneOnly;
    // 32.3 yuan is 32300, so 88000 + 32300 = 120300 and 150500 + 32300 = 182800, both above the
    // floor.
    ASSERT_TRUE(raiser.RaiseLimitsOnce({ "32.3", "300", false, true }, sceneOnly).ok);
    EXPECT_THAT(EditBodies(),
        ElementsAre(R"(/venus/api/target/edit/maxCost {"planId":"5001","maxCost":120300})",
            R"(/venus/api/target/edit/maxCost {"planId":"5002","maxCost":182800})"));
    EXPECT_EQ(sceneOnly.search.rows.size(), 3u);
}

TEST_F(LimitRaiserTest, APlanWithoutAWholeSpendIsSkippedNeverWritten)
{
    plans().SetSpendJson(PlanKindSim::Search, 0, ""); // missing
    plans().SetSpendJson(PlanKindSim::Search, 1, "12.5"); // not whole thousandths
    plans().SetSpendJson(PlanKindSim::Scene, 1, "\"unknown\""); // text
    LimitRaiser raiser(session);
    Recorder sink;
    // Search plans 3000000001 and 1001 and scene plan 5002 are skipped. The pass stays ok because
    // 1002 (floor 100000) and 5001 (138000) were still written.
    const RaisePass pass = raiser.RaiseLimitsOnce({ "50", "300", true, true }, sink);
    EXPECT_TRUE(pass.ok);
    EXPECT_EQ(pass.skipped, 3);
    EXPECT_THAT(EditBodies(),
        ElementsAre(R"(/venus/api/edit/editPlan {"planId":"1002","maxCost":100000})",
            R"(/venus/api/target/edit/maxCost {"planId":"5001","maxCost":138000})"));
    // A skipped plan's result says why, and quotes the raw spend when there was one.
    EXPECT_EQ(pass.plans[0].result, "跳过：今日消耗读不出来");
    EXPECT_EQ(pass.plans[1].result, "跳过：今日消耗读不出来（12.5）");
    EXPECT_EQ(pass.plans[1].spend_yuan, ""); // never thousandths under a yuan caption
    // No new limit is worked out for a skipped plan.
    EXPECT_EQ(pass.plans[0].new_limit_yuan, "");
}

TEST_F(LimitRaiserTest, ARefusalStopsThePassAndAFailedReadWritesNothing)
{
    LimitRaiser raiser(session);
    plans().SetRefusal("余额不足");
    Recorder refused;
    // The first write reaches the simulator and is refused; the pass stops there, and its message
    // puts the plan kind before the refusal text.
    RaisePass pass = raiser.RaiseLimitsOnce({ "50", "300", true, true }, refused);
    EXPECT_FALSE(pass.ok);
    EXPECT_EQ(pass.message, "搜索推广：余额不足");
    EXPECT_EQ(plans().Edits().size(), 1u); // plans after the refused one keep their limits

    plans().Reset();
    // Each table read is broken in three ways in turn. Both tables are read before any write, so
    // not one edit is made, whichever read fails.
    for (const char* path : { "/venus/api/searchAd/query/realtime/plan", "/venus/api/target/query/realtime/plan" }) {
        for (SimFaultKind fault : { SimFaultKind::Http500, SimFaultKind::TruncatedJson, SimFaultKind::LoginExpired }) {
            sim().SetFault(path, Fault(fault));
            Recorder sink;
            pass = raiser.RaiseLimitsOnce({ "50", "300", true, true }, sink);
            EXPECT_FALSE(pass.ok) << path << " " << SimFaultKindName(fault);
            EXPECT_FALSE(pass.message.empty());
            EXPECT_TRUE(plans().Edits().empty()) << path << " " << SimFaultKindName(fault);
            // Faults are cleared each round so only one read is broken at a time.
            sim().ClearFaults();
        }
    }

    // an amount that does not read as exact yuan sends nothing at all
    sim().ClearRequests();
    Recorder bad;
    // "1,5" uses a comma, not a decimal point, so CheckInput refuses it before anything is sent.
    pass = raiser.RaiseLimitsOnce({ "1,5", "300", true, true }, bad);
    EXPECT_EQ(pass.message, "请填写正确的限额");
    EXPECT_TRUE(sim().Requests().empty());
}

TEST_F(LimitRaiserTest, DryRunShowsTheWritesAndSendsNone)
{
    LimitRaiser raiser(session);
    Recorder sink;
    // The last argument turns on the dry run. Only scene plans are ticked, so only the two maxCost
    // writes reach WouldSend.
    const RaisePass pass = raiser.RaiseLimitsOnce({ "50", "300", false, true }, sink, {}, true);
    EXPECT_TRUE(pass.ok);
    EXPECT_THAT(sink.wouldSend,
        ElementsAre(R"(/venus/api/target/edit/maxCost {"planId":"5001","maxCost":138000})",
            R"(/venus/api/target/edit/maxCost {"planId":"5002","maxCost":200500})"));
    EXPECT_TRUE(plans().Edits().empty());
    // Each plan's result marks it as not submitted.
    EXPECT_EQ(pass.plans[0].result, "未提交");
}

TEST_F(LimitRaiserTest, TheLoopStopsAtOnceAndNeverRunsTwice)
{
    LimitRaiser raiser(session);
    auto sink = std::make_shared<Recorder>();
    raiser.UpdateInput({ "50", "2", true, false });
    // An interval of 2 seconds is refused at Start, and no loop is left running.
    EXPECT_EQ(raiser.Start(sink).message, "请时间不要小于3秒");
    EXPECT_FALSE(raiser.LoopRunning());

    raiser.UpdateInput({ "50", "600", true, false });
    // A 600-second interval keeps the loop waiting after its first pass, so the Busy and Stop
    // checks below run during that wait.
    ASSERT_EQ(raiser.Start(sink).outcome, LimitRaiser::StartOutcome::Started);
    ASSERT_TRUE(sink->WaitFor([&] { return sink->passes == 1; }));
    // a second start while the loop waits (or is ending) makes no second loop
    EXPECT_EQ(raiser.Start(sink).outcome, LimitRaiser::StartOutcome::Busy);
    raiser.Stop(); // ends the 600-second wait at once
    ASSERT_TRUE(sink->WaitFor([&] { return sink->loopsEnded == 1; }));
    raiser.Wait();
    // Only search was ticked, so the first pass wrote the three search plans and Stop came before
    // a second pass.
    EXPECT_EQ(plans().Edits().size(), 3u);

    // started again at once: one more loop, never two passes at a time
    ASSERT_EQ(raiser.Start(sink).outcome, LimitRaiser::StartOutcome::Started);
    raiser.Stop();
    ASSERT_TRUE(sink->WaitFor([&] { return sink->loopsEnded == 2; }));
    raiser.Wait();
    EXPECT_FALSE(sink->overlapped);
}

TEST_F(LimitRaiserTest, StopDuringAPassLetsTheSentWriteFinishAndSendsNoMore)
{
    // Each plan write takes 800 ms, leaving time to call Stop while the first write is in flight.
    sim().SetFault("/venus/api/edit/editPlan", Fault(SimFaultKind::Slow, 800));
    LimitRaiser raiser(session);
    auto sink = std::make_shared<Recorder>();
    raiser.UpdateInput({ "50", "600", true, false });
    ASSERT_EQ(raiser.Start(sink).outcome, LimitRaiser::StartOutcome::Started);
    // Polls every 5 ms, for up to about 10 seconds, until the first write reaches the simulator.
    for (int i = 0; i < 2000 && sim().RequestsTo("/venus/api/edit/editPlan").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    raiser.Stop(); // the first write is on its way
    ASSERT_TRUE(sink->WaitFor([&] { return sink->loopsEnded == 1; }));
    raiser.Wait();
    // the write that was sent got its answer; none followed it
    ASSERT_EQ(plans().Edits().size(), 1u);
    // That write still landed: spend 123456 plus 50000.
    EXPECT_EQ(plans().Plans(PlanKindSim::Search)[0].max_cost, 173456);
    // A stop reports no message.
    EXPECT_TRUE(sink->messages.empty());
}

TEST_F(LimitRaiserTest, AnAmountThatNoLongerReadsEndsTheLoopBeforeWriting)
{
    LimitRaiser raiser(session);
    auto sink = std::make_shared<Recorder>();
    // With a 3-second interval the next pass comes soon, so the broken amount below is caught as
    // that pass begins.
    raiser.UpdateInput({ "50", "3", true, false });
    ASSERT_EQ(raiser.Start(sink).outcome, LimitRaiser::StartOutcome::Started);
    ASSERT_TRUE(sink->WaitFor([&] { return sink->passes == 1; }));
    // typed while the loop waits: an interval below 3 keeps the last one, a broken amount ends the run
    raiser.UpdateInput({ "5O", "1", true, false });
    ASSERT_TRUE(sink->WaitFor([&] { return sink->loopsEnded == 1; }));
    raiser.Wait();
    EXPECT_THAT(sink->messages, ElementsAre("请填写正确的限额"));
    EXPECT_EQ(plans().Edits().size(), 3u); // only the first pass wrote
}

TEST_F(LimitRaiserTest, TheRaiserStaysWithTheShopItStartedFor)
{
    // The shop is read first, so the raiser has a shop to hold to.
    ASSERT_TRUE(session.ReadShop().ok);
    LimitRaiser raiser(session);
    auto sink = std::make_shared<Recorder>();
    raiser.UpdateInput({ "50", "600", true, false });
    ASSERT_EQ(raiser.Start(sink).outcome, LimitRaiser::StartOutcome::Started);
    ASSERT_TRUE(sink->WaitFor([&] { return sink->passes == 1; }));
    const std::size_t written = plans().Edits().size();
    session.Logout(); // another shop (here: none) in the same program: the run ends during its wait
    ASSERT_TRUE(sink->WaitFor([&] { return sink->loopsEnded == 1; }));
    raiser.Wait();
    // The same text ends the loop and is shown as a message.
    EXPECT_THAT(sink->endings, ElementsAre(LimitRaiser::kShopChangedMessage));
    EXPECT_THAT(sink->messages, ElementsAre(LimitRaiser::kShopChangedMessage));
    EXPECT_EQ(plans().Edits().size(), written);
}

TEST_F(LimitRaiserTest, APassWithEveryPlanSkippedFailsAndNoAnswerIsTriedAgain)
{
    for (int i = 0; i < 3; ++i)
        plans().SetSpendJson(PlanKindSim::Search, i, "");
    LimitRaiser raiser(session);
    LimitRaiserSink quiet;
    // The base sink is passed as a quiet sink that keeps nothing.
    const RaisePass skipped = raiser.RaiseLimitsOnce({ "50", "300", true, false }, quiet);
    // With every ticked plan skipped the pass fails, unlike the partial skip above.
    EXPECT_FALSE(skipped.ok);
    EXPECT_EQ(skipped.message, LimitRaiser::kAllSkippedMessage);
    // Reset brings back the spends before the loop runs.
    plans().Reset();

    // no answer twice: tried again after each wait, then the run goes on
    raiser.SetRetryWaits(std::chrono::seconds(0), std::chrono::seconds(0));
    SimFault reset = Fault(SimFaultKind::Reset);
    // Only the first two reads of the search table are cut off; the third answers.
    reset.times = 2;
    sim().SetFault("/venus/api/searchAd/query/realtime/plan", reset);
    auto sink = std::make_shared<Recorder>();
    raiser.UpdateInput({ "50", "600", true, false });
    ASSERT_EQ(raiser.Start(sink).outcome, LimitRaiser::StartOutcome::Started);
    // Two failed passes and one good pass make three PassEnded calls.
    ASSERT_TRUE(sink->WaitFor([&] { return sink->passes == 3; }));
    raiser.Stop();
    ASSERT_TRUE(sink->WaitFor([&] { return sink->loopsEnded == 1; }));
    raiser.Wait();
    EXPECT_EQ(sink->retries.size(), 2u);
    EXPECT_THAT(sink->endings, ElementsAre("")); // ended by Stop: no alert
    // The three edits come from the third pass only.
    EXPECT_EQ(plans().Edits().size(), 3u);

    // no answer three times: the run stops and says why
    sim().SetFault("/venus/api/searchAd/query/realtime/plan", Fault(SimFaultKind::Reset));
    auto failing = std::make_shared<Recorder>();
    ASSERT_EQ(raiser.Start(failing).outcome, LimitRaiser::StartOutcome::Started);
    ASSERT_TRUE(failing->WaitFor([&] { return failing->loopsEnded == 1; }));
    raiser.Wait();
    // Three failed passes, then the loop ends with a reason instead of trying again.
    EXPECT_EQ(failing->passes, 3);
    ASSERT_EQ(failing->endings.size(), 1u);
    EXPECT_FALSE(failing->endings[0].empty());
}

} // namespace
} // namespace shangque::test
