// The competitor monitor against the simulator: look-ups, marking, sampling, deleting and the timers.
#include "monitor/CompetitorMonitor.h"

#include "RefusalAnswers.h"
#include "SimGoods.h"
#include "SimHostsTest.h"
#include "TempDir.h"
#include "monitor/SalesSampleStore.h"

#include <gtest/gtest.h>

#include <mutex>

namespace shangque {
namespace {

using test::Fault;
using test::ReadFileBytes;
using test::TempDir;

// Records every callback under one mutex, because a background refresh calls the sink on another
// thread while the test thread may later read the vectors; tests read them only after WaitForWork
// or a synchronous RefreshSales, so reads go unlocked.
class RecordingSink : public CompetitorRefreshSink {
public:
    void SampleStored(const CompetitorSampleEvent& sample) override
    {
        std::lock_guard lock(mutex);
        samples.push_back(sample);
    }
    void Message(const std::string& text) override
    {
        std::lock_guard lock(mutex);
        messages.push_back(text);
    }
    void RefreshFinished(const RefreshSummary& done) override
    {
        std::lock_guard lock(mutex);
        summaries.push_back(done);
    }

    std::mutex mutex;
    std::vector<CompetitorSampleEvent> samples;
    std::vector<std::string> messages;
    std::vector<RefreshSummary> summaries;
};

// Each test gets a fresh temporary folder for the database and the goods file, and uses the
// simulator from SimHostsTest through sim().
class CompetitorMonitorTest : public test::SimHostsTest {
protected:
    // Both paths sit in a "data" subfolder that does not exist yet, so tests can check which calls
    // create the database and which leave it absent.
    CompetitorMonitor::Paths Paths() const { return { m_dir / "data" / "data.db", m_dir / "data" / "idjl" }; }

    // Opens its own SalesSampleStore on the database file to read what a refresh really wrote; a
    // missing goods id, or a failed read, gives an empty list.
    std::vector<SalesSample> Stored(const std::string& goods_id)
    {
        SalesSampleStore store(Paths().database);
        EXPECT_TRUE(store.OpenExisting());
        return store.Samples(goods_id).value_or(std::vector<SalesSample> {});
    }

    // Adds rows for the ids, looked up on this thread.
    void AddRows(CompetitorMonitor& monitor, const std::vector<std::string>& ids)
    {
        // LookupGoods answers synchronously here, so each row is filled before it is added, in the
        // order of the ids.
        for (const std::string& id : ids)
            monitor.AddGoodsRow(monitor.LookupGoods(id));
    }

    TempDir m_dir;
};

TEST_F(CompetitorMonitorTest, QueryLooksEachIdUpOnce)
{
    // Blank lines are dropped, spaces trimmed and the repeated "880102" kept only at its first
    // place; the surviving ids are joined again with CRLF.
    const CompetitorQuery query = CompetitorMonitor::PrepareQuery("880102\r\n\r\n 880103 \n880102\r\nabc\r\n");
    EXPECT_EQ(query.text, "880102\r\n880103\r\nabc");
    EXPECT_EQ(query.ids, (std::vector<std::string> { "880102", "880103", "abc" }));
    // A query of only spaces and line breaks has no ids left and is refused with the empty-query
    // message.
    EXPECT_EQ(CompetitorMonitor::PrepareQuery(" \r\n\r\n").message, CompetitorMonitor::kEmptyQueryMessage);

    CompetitorMonitor monitor(Paths());
    // This sink has no lock: its rows are read only after WaitForWork has returned.
    struct Sink : CompetitorLookupSink {
        void RowLookedUp(CompetitorRow row) override { rows.push_back(std::move(row)); }
        std::vector<CompetitorRow> rows;
    };
    auto sink = std::make_shared<Sink>();
    ASSERT_TRUE(monitor.StartLookup(query.ids, sink));
    // Blocks until the background lookup has delivered every row, so the sink can be read without
    // racing it.
    monitor.WaitForWork();
    ASSERT_EQ(sink->rows.size(), 3u);
    EXPECT_EQ(sink->rows[0].created, "2017-12-11");
    EXPECT_EQ(sink->rows[0].sales, "1000");
    EXPECT_EQ(sink->rows[0].picture_url, sim().BaseUrl() + "/img/goods/880102.jpg");
    EXPECT_EQ(sink->rows[1].days, "10");
    EXPECT_EQ(sink->rows[1].daily_sales, "2");
    EXPECT_EQ(sink->rows[2].sales, ""); // no goods id: never sent
    // Three ids but two requests: the duplicate was removed by PrepareQuery and "abc" is not a
    // goods id, so only 880102 and 880103 reach the simulator.
    EXPECT_EQ(sim().Requests().size(), 2u);
}

TEST_F(CompetitorMonitorTest, RefusedAndUnreadableAnswersAreFailedRowsNeverEmptyOnes)
{
    CompetitorMonitor monitor(Paths());
    for (const test::RefusalCase& refusal : test::RefusalCases()) {
        // Every refusal shape from RefusalCases is put on the goods path in turn; each must give a
        // failed row, with that case's message, never a row that just looks empty.
        sim().SetFault("/v3/goods/", refusal.fault);
        const CompetitorRow failed = monitor.LookupGoods("880102");
        EXPECT_FALSE(failed.looked_up) << refusal.name;
        EXPECT_EQ(failed.failure, refusal.message) << refusal.name;
        const auto cells = failed.Cells(1);
        for (int column : { CompetitorRow::kSales, CompetitorRow::kDailySales, CompetitorRow::kCreated,
                 CompetitorRow::kDays, CompetitorRow::kPrice })
            EXPECT_EQ(cells[column], "查询失败") << refusal.name;
        // The free FetchCompetitorGoods reports refused only for the cases that demand
        // verification, not for every failure.
        EXPECT_EQ(FetchCompetitorGoods("880102").refused, refusal.verification) << refusal.name;
    }
    sim().ClearFaults();
    // A goods item whose answer lacks the fields for the dates still counts as looked up, with
    // sales but empty creation date, days and daily sales.
    const CompetitorRow shortSn = monitor.LookupGoods(sim_goods::kShortSnId);
    EXPECT_TRUE(shortSn.looked_up);
    EXPECT_TRUE(shortSn.failure.empty());
    EXPECT_FALSE(shortSn.sales.empty());
    // The three strings joined are empty only if each of them is empty.
    EXPECT_EQ(shortSn.created + shortSn.days + shortSn.daily_sales, "");
}

TEST_F(CompetitorMonitorTest, MarkingWritesTheIdOnceAndUnmarkingKeepsIt)
{
    CompetitorMonitor monitor(Paths());
    AddRows(monitor, { "880102", "880103", "abc" });
    // Marking a row asks the caller to start a refresh; unmarking the same row does not.
    EXPECT_TRUE(monitor.ToggleMonitor(0).start_refresh);
    EXPECT_FALSE(monitor.ToggleMonitor(0).start_refresh); // unmarked again
    EXPECT_FALSE(monitor.Rows()[0].marked);
    EXPECT_TRUE(monitor.ToggleMonitor(0).start_refresh);
    // Row 2 holds "abc", which is not a goods id, so it cannot be marked.
    EXPECT_EQ(monitor.ToggleMonitor(2).message, CompetitorMonitor::kBadGoodsIdMessage);
    // MonitorAll marks the rows that hold goods ids; "abc" is left out, which is why MarkedIds
    // lists two.
    EXPECT_TRUE(monitor.MonitorAll().start_refresh);
    EXPECT_EQ(monitor.MarkedIds(), (std::vector<std::string> { "880102", "880103" }));
    EXPECT_EQ(ReadFileBytes(Paths().goods_file), "|880102|880103|");
    EXPECT_TRUE(std::filesystem::exists(Paths().database)); // clicks make sure the database is there

    // Unmarking 880103 leaves it in the goods file: the file only ever grows through marking.
    monitor.ToggleMonitor(1);
    EXPECT_EQ(ReadFileBytes(Paths().goods_file), "|880102|880103|");
    // Emptying the grid drops the rows but the history of marked ids survives.
    monitor.ClearGrid();
    EXPECT_EQ(monitor.HistoryIds(), (std::vector<std::string> { "880102", "880103" }));
    // A new monitor on the same paths starts with an empty grid, so MonitorAll has nothing to mark
    // even though the goods file still lists two ids.
    EXPECT_EQ(CompetitorMonitor(Paths()).MonitorAll().message, CompetitorMonitor::kEmptyGridMessage);
}

TEST_F(CompetitorMonitorTest, RefreshSamplesOnlyMarkedRows)
{
    CompetitorMonitor monitor(Paths());
    // The database must exist before a refresh; without it a refresh stores nothing and reports
    // the open failure.
    ASSERT_TRUE(monitor.EnsureDatabase().ok);
    AddRows(monitor, { "880102", "880103", "880001" });
    // Only 880103 is marked, so only it may be sampled; 880102 and 880001 stay unmarked rows.
    monitor.ToggleMonitor(1);
    auto sink = std::make_shared<RecordingSink>();
    ASSERT_TRUE(monitor.StartRefresh(sink));
    monitor.WaitForWork();
    ASSERT_EQ(sink->summaries.size(), 1u);
    EXPECT_TRUE(sink->summaries[0].completed);
    const auto stored = Stored("880103");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].sales, "25");
    EXPECT_EQ(stored[0].price, "10.93"); // 1093 hundredths
    EXPECT_TRUE(Stored("880102").empty());
    ASSERT_EQ(sink->samples.size(), 1u);
    EXPECT_FALSE(sink->samples[0].previous_sales.has_value());

    // The next sample carries the one before it, for growth alerts.
    ASSERT_TRUE(monitor.StartRefresh(sink));
    monitor.WaitForWork();
    ASSERT_EQ(sink->samples.size(), 2u);
    EXPECT_EQ(sink->samples[1].previous_sales, 25);
}

TEST_F(CompetitorMonitorTest, RefreshSkipsAndNamesTheGoodsItCannotSample)
{
    CompetitorMonitor monitor(Paths());
    ASSERT_TRUE(monitor.EnsureDatabase().ok);
    RecordingSink sink;
    // The synchronous RefreshSales takes the ids directly and reports through a plain sink
    // reference.
    RefreshSummary summary
        = monitor.RefreshSales({ "880102", sim_goods::kNoSalesId, "880103", sim_goods::kNoPriceId }, sink);
    // Of four ids one had no sales, so the pass is not complete: 4 total, 3 stored, 1 skipped.
    EXPECT_FALSE(summary.completed);
    EXPECT_EQ(summary.total, 4);
    EXPECT_EQ(summary.stored, 3);
    ASSERT_EQ(summary.skipped.size(), 1u);
    EXPECT_EQ(summary.skipped[0].goods_id, sim_goods::kNoSalesId);
    EXPECT_EQ(summary.skipped[0].reason, "无销量");
    EXPECT_EQ(summary.HealthText(),
        "最近采样 " + summary.time.substr(11, 5) + "，4个宝贝中3个成功，未采到：880104（无销量）");
    EXPECT_EQ(Stored("880102").size(), 1u);
    EXPECT_EQ(Stored("880103").size(), 1u); // the goods below the one without sales are still sampled
    const auto noPrice = Stored(sim_goods::kNoPriceId);
    ASSERT_EQ(noPrice.size(), 1u);
    EXPECT_EQ(noPrice[0].sales, "321");
    EXPECT_EQ(noPrice[0].price, ""); // sales without a readable price: stored with an empty price

    summary = monitor.RefreshSales({ "880102", "880103" }, sink);
    EXPECT_TRUE(summary.completed);
    EXPECT_EQ(summary.HealthText(), "最近采样 " + summary.time.substr(11, 5) + "，2个宝贝中2个成功");
}

TEST_F(CompetitorMonitorTest, ARefusalEndsThePassAndIsReportedNotStored)
{
    CompetitorMonitor monitor(Paths());
    ASSERT_TRUE(monitor.EnsureDatabase().ok);
    RecordingSink sink;
    for (const test::RefusalCase& refusal : test::RefusalCases()) {
        sim().SetFault("/v3/goods/", refusal.fault);
        sim().ClearRequests();
        // Each refusal must store nothing and list both ids as skipped, with the refusal's own
        // message as the reason.
        const RefreshSummary summary = monitor.RefreshSales({ "880102", "880103" }, sink);
        EXPECT_EQ(summary.stored, 0) << refusal.name;
        ASSERT_EQ(summary.skipped.size(), 2u) << refusal.name;
        EXPECT_EQ(summary.skipped[0].reason, refusal.message) << refusal.name;
        EXPECT_EQ(summary.refused, refusal.verification) << refusal.name;
        // Cuts at the first full-width comma so the time part is left out; the skipped ids are
        // joined with "、" and share one reason.
        EXPECT_EQ(summary.HealthText().substr(summary.HealthText().find("，")),
            "，2个宝贝中0个成功，未采到：880102、880103（" + refusal.message + "）")
            << refusal.name;
        // a verification demand stops the pass: asking again would only be refused again
        EXPECT_EQ(sim().Requests().size(), refusal.verification ? 1u : 2u) << refusal.name;
    }
    // Across every refusal case no sample ever reached the database.
    EXPECT_TRUE(Stored("880102").empty());
}

TEST_F(CompetitorMonitorTest, RefreshWithoutDatabaseStoresNothingAndCreatesNothing)
{
    CompetitorMonitor monitor(Paths());
    RecordingSink sink;
    // No EnsureDatabase was called, so the store cannot be opened.
    const RefreshSummary summary = monitor.RefreshSales({ "880102" }, sink);
    EXPECT_EQ(summary.failure, CompetitorMonitor::kRefreshOpenFailedMessage);
    // The same failure text goes to the sink as a message, once.
    EXPECT_EQ(sink.messages, (std::vector<std::string> { CompetitorMonitor::kRefreshOpenFailedMessage }));
    // A failed refresh must not create an empty database as a side effect.
    EXPECT_FALSE(std::filesystem::exists(Paths().database));
}

TEST_F(CompetitorMonitorTest, DeletingRowsAndRecords)
{
    CompetitorMonitor monitor(Paths());
    ASSERT_TRUE(monitor.EnsureDatabase().ok);
    // "22" is the tail of "122", so the goods file check below shows that removal matches whole
    // items only.
    AddRows(monitor, { "22", "122" });
    monitor.MonitorAll();
    RecordingSink sink;
    monitor.RefreshSales(monitor.MarkedIds(), sink);
    // Index 5 is past the two rows and index -1 is no selection, and each is refused with its own
    // message.
    EXPECT_EQ(monitor.DeleteRow(5).message, CompetitorMonitor::kNoSelectionMessage);
    EXPECT_EQ(monitor.DeleteRecords(-1).message, CompetitorMonitor::kNoRecordSelectionMessage);

    // Deleting records drops the row, its id in the goods file and its stored samples, all three
    // together.
    EXPECT_TRUE(monitor.DeleteRecords(0).ok);
    EXPECT_EQ(monitor.RowCount(), 1);
    EXPECT_EQ(monitor.Rows()[0].goods_id, "122");
    EXPECT_EQ(ReadFileBytes(Paths().goods_file), "|122|");
    EXPECT_TRUE(Stored("22").empty());
    EXPECT_EQ(Stored("122").size(), 1u);

    // DeleteRow only takes the row from the grid.
    EXPECT_TRUE(monitor.DeleteRow(0).ok);
    EXPECT_EQ(monitor.RowCount(), 0);
    EXPECT_EQ(ReadFileBytes(Paths().goods_file), "|122|"); // a row, not its records

    // Without a database nothing is deleted, "idjl" included.
    std::filesystem::remove(Paths().database);
    // Without a database the delete stops before touching anything, so the goods file keeps 122
    // and no database is recreated.
    EXPECT_EQ(monitor.DeleteGoodsRecords("122").message, CompetitorMonitor::kDeleteOpenFailedMessage);
    EXPECT_EQ(ReadFileBytes(Paths().goods_file), "|122|");
    EXPECT_FALSE(std::filesystem::exists(Paths().database));
}

TEST_F(CompetitorMonitorTest, RefreshUsesTheIdsMarkedWhenItStartedButStoresNothingForDeletedGoods)
{
    CompetitorMonitor monitor(Paths());
    ASSERT_TRUE(monitor.EnsureDatabase().ok);
    AddRows(monitor, { "880102", "880103", "880106" });
    monitor.MonitorAll();
    // Each goods answer is held back 300 ms, so the refresh is still running while the deletes
    // below happen.
    sim().SetFault("/v3/goods/", Fault(SimFaultKind::Slow, 300));
    auto sink = std::make_shared<RecordingSink>();
    ASSERT_TRUE(monitor.StartRefresh(sink));
    // A second refresh is refused while the first is running.
    EXPECT_FALSE(monitor.StartRefresh(sink)); // one at a time
    // while the answers are on their way: the records of one goods item are deleted (it must not come
    // back with one sample), then the grid is emptied (the others are still sampled)
    ASSERT_TRUE(monitor.DeleteRecords(0).ok);
    monitor.ClearGrid();
    monitor.WaitForWork();
    EXPECT_TRUE(Stored("880102").empty());
    EXPECT_EQ(Stored("880103").size(), 1u);
    // The refresh still samples the ids marked when it started, minus the one whose records were
    // deleted: 880103 and 880106.
    ASSERT_EQ(sink->samples.size(), 2u);
    EXPECT_EQ(sink->samples[0].goods_id, "880103");
    // Once the work has ended the monitor no longer reports a refresh in progress.
    EXPECT_FALSE(monitor.IsRefreshing());
}

TEST_F(CompetitorMonitorTest, IntervalAndMidnight)
{
    // Interval text in minutes with the refresh period it must give in milliseconds, 0 for
    // anything unusable.
    struct Case {
        const char* text;
        std::int64_t period;
    } cases[] = {
        { "30", 1'800'000 },
        { " 1 ", 60'000 },
        { "0", 0 },
        { "", 0 },
        { "-5", 0 },
        { "1.5", 90'000 }, // decimals rounded to whole milliseconds
        { "0.0001", 6 },
        { ".5", 30'000 },
        { "1.", 60'000 },
        { "0.00000001", 0 },
        { "1.2.3", 0 },
        { "1,5", 0 },
        { "abc", 0 },
        { "99999999999999999999999", CompetitorMonitor::kLongestPeriodMs },
        { "35792", CompetitorMonitor::kLongestPeriodMs },
    };
    // Worked values: "30" is 30 × 60,000 = 1,800,000 ms; "0.0001" is 6 ms; "0.00000001" is 0.0006
    // ms, which rounds to 0; "35792" is 2,147,520,000 ms, past 2,147,483,647, and is capped at
    // kLongestPeriodMs.
    for (const Case& c : cases)
        EXPECT_EQ(CompetitorMonitor::PeriodFromInterval(c.text), c.period) << c.text;

    DateTime now;
    now.year = 2026;
    now.month = 3;
    now.day = 5;
    now.hour = 23;
    now.minute = 59;
    now.second = 58;
    std::mutex clockMutex;
    // The clock is injected and guarded by a mutex, because the monitor may read it on its worker
    // thread while the test moves it forward.
    CompetitorMonitor monitor(Paths(), [&] {
        std::lock_guard lock(clockMutex);
        return now;
    });
    ASSERT_TRUE(monitor.EnsureDatabase().ok);
    auto sink = std::make_shared<RecordingSink>();
    // At 23:59:58 the date has not changed since the monitor started, so no refresh starts.
    EXPECT_FALSE(monitor.OnClockTick(sink));
    {
        std::lock_guard lock(clockMutex);
        now.day = 6;
        now.hour = now.minute = 0;
        now.second = 1; // the tick of 00:00:00 was missed
    }
    // The first tick on the new date starts the daily refresh even though it comes a second after
    // midnight.
    EXPECT_TRUE(monitor.OnClockTick(sink));
    monitor.WaitForWork();
    // A second tick on the same date starts nothing, so only one summary arrives.
    EXPECT_FALSE(monitor.OnClockTick(sink)); // once per date
    EXPECT_EQ(sink->summaries.size(), 1u);

    monitor.ArmRefreshTimer("30");
    EXPECT_EQ(monitor.RefreshPeriodMs(), 1'800'000);
    // Arming again while the timer runs does not replace the period.
    monitor.ArmRefreshTimer("5"); // a running timer keeps its period
    EXPECT_EQ(monitor.RefreshPeriodMs(), 1'800'000);
    // Changing the interval text does reset a running timer: 5 × 60,000 = 300,000 ms.
    monitor.SetIntervalText("5");
    EXPECT_EQ(monitor.RefreshPeriodMs(), 300'000);
    monitor.ClearGrid();
    // Emptying the grid stops the timer, shown as a period of 0.
    EXPECT_EQ(monitor.RefreshPeriodMs(), 0);
}

} // namespace
} // namespace shangque
