// Page-mode and promotion-mode lookups against the simulator, with the history they store.
#include "KeywordRankFixture.h"

#include "notify/RankAlerts.h"
#include "ranking/KeywordFinderLock.h"

#include <chrono>
#include <thread>

namespace shangque::test {
namespace {

const char* kTarget = sim_goods::kTargetId;

TEST_F(KeywordRankTest, FindsRanksOverPagesAndStoresThem)
{
    RecordingSink sink;
    // Each keyword is looked up over two pages; the blank last entry is dropped rather than looked
    // up.
    auto input = Input({"女鞋", "连衣裙", "T恤", "雪地靴", "无货词", ""}, 2);
    const KeywordLookupSummary summary = finder->RunKeywordRankLookup(input, sink);
    EXPECT_TRUE(summary.completed);
    EXPECT_EQ(sink.messages, std::vector<std::string>{});

    struct Expected {
        const char* keyword;
        const char* rank;
        const char* slot;
    };
    // A keyword can give two rows. 雪地靴 appears once in a paid slot, with "13 [3]" meaning position
    // 13 as paid slot 3, and once naturally at 120. A keyword with no hit gives one row with the
    // not-found text and no goods id.
    const Expected expected[] = {
        {"女鞋", "5", ""},       {"连衣裙", "7", "7 [2]"}, {"T恤", "500", ""},
        {"雪地靴", "13", "13 [3]"}, {"雪地靴", "120", ""}, {"无货词", "未找到排名", ""},
    };
    const auto rows = sink.RankRows();
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].keyword, expected[i].keyword);
        EXPECT_EQ(rows[i].rank, expected[i].rank) << expected[i].keyword;
        EXPECT_EQ(rows[i].paid_slot, expected[i].slot) << expected[i].keyword;
    }
    EXPECT_EQ(rows[0].goods_id, kTarget);
    EXPECT_EQ(rows[0].title, "夏季新款 女鞋 平底 单鞋 女鞋");
    EXPECT_EQ(rows[0].price, "12.9");
    EXPECT_EQ(rows[0].sales, "1234");
    EXPECT_EQ(rows[5].goods_id, "");

    // one record per keyword: the last row of the goods item gives the rank, no hit gives "0"
    EXPECT_EQ(StoredRanks("雪地靴"), std::vector<std::string>{"120"});
    EXPECT_EQ(StoredRanks("无货词"), std::vector<std::string>{"0"});
    const auto records = history->Records(kTarget, "连衣裙");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].ranking, "7");
    EXPECT_EQ(records[0].sales, "1234");
    EXPECT_EQ(records[0].price, "12.9");
    // Nineteen characters is the length of the time text that the tests store by hand.
    EXPECT_EQ(records[0].time.size(), 19u);
    EXPECT_EQ(history->Keywords(kTarget).size(), 5u); // the blank line is no keyword
}

// 雪地靴 holds paid slot 3 at position 13 and stands naturally at 120: each compares with its own kind.
TEST_F(KeywordRankTest, APaidHitIsComparedOnlyWithAPaidPlace)
{
    const auto lookUp = [&] {
        RecordingSink sink;
        finder->RunKeywordRankLookup(Input({"雪地靴"}), sink);
        return sink.RankRows();
    };
    // an older record without its kind counts as natural: the paid hit is "新", never "↑107"
    ASSERT_TRUE(history->StoreKeywordRank(kTarget, "雪地靴", "120", "1", "1", "2026-12-01 10:00:00").ok);
    // The paid hit at 13 has no paid record to compare with, so it is new; the natural 120 matches
    // the stored 120, so it is unchanged.
    auto rows = lookUp();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].rank, "13");
    EXPECT_EQ(rows[0].change, "新");
    EXPECT_EQ(rows[1].rank, "120");
    EXPECT_EQ(rows[1].change, "-");
    // nothing moved: both unchanged
    rows = lookUp();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].change, "-");
    EXPECT_EQ(rows[1].change, "-");
    // Each lookup stores one record, the natural rank, so the hand-stored record plus two lookups
    // make three 120 entries.
    EXPECT_EQ(StoredRanks("雪地靴"), (std::vector<std::string>{"120", "120", "120"}));
}

// "查排名" from the history window after a 6-page lookup with 1 page: the keyword found on page 6 is not
// on page 1, which says nothing about where it stands now.
TEST_F(KeywordRankTest, ALookupOverFewerPagesNeverSaysItFellOut)
{
    RecordingSink deep;
    // Six pages reach position 2506 for 凉鞋, and the history also remembers how many pages the last
    // lookup read.
    finder->RunKeywordRankLookup(Input({"凉鞋", "T恤"}, 6), deep);
    ASSERT_EQ(deep.RankRows().size(), 2u);
    EXPECT_EQ(deep.RankRows()[0].rank, "2506");
    EXPECT_EQ(history->LastLookupPages(kTarget), 6);

    RecordingSink shallow;
    const KeywordLookupSummary summary = finder->RunKeywordRankLookup(Input({"凉鞋", "T恤"}, 1), shallow);
    const auto rows = shallow.RankRows();
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.keyword);
        // Missing within one page after a six-page record gives the not-found rank but an empty
        // change instead of a drop.
        EXPECT_EQ(row.rank, "未找到排名");
        EXPECT_EQ(row.change, "");
    }
    EXPECT_TRUE(RankDrops(KeywordRankMoves(kTarget, summary), 1).empty()); // and no rank-drop alert
    EXPECT_EQ(history->LastLookupPages(kTarget), 1);

    // as deep as before, a keyword that is gone is "掉出" again, and alerted
    RecordingSink again;
    finder->RunKeywordRankLookup(Input({"T恤"}, 6), again);
    ASSERT_EQ(again.RankRows().size(), 1u);
    EXPECT_EQ(again.RankRows()[0].change, "新"); // on the pages again, against the 1-page record
    // A stored rank of 30 for a keyword the pages do not contain makes the next miss a fall-out,
    // and RankDrops turns that into one alert.
    ASSERT_TRUE(history->StoreKeywordRank(kTarget, "无货词", "30", "1", "1", "2026-12-01 10:00:00").ok);
    RecordingSink gone;
    const KeywordLookupSummary goneSummary = finder->RunKeywordRankLookup(Input({"无货词"}, 1), gone);
    ASSERT_EQ(gone.RankRows().size(), 1u);
    EXPECT_EQ(gone.RankRows()[0].change, "掉出");
    EXPECT_EQ(RankDrops(KeywordRankMoves(kTarget, goneSummary), 1).size(), 1u);
}

TEST_F(KeywordRankTest, SendsTheSearchRequestOfTheMobileBrowser)
{
    RecordingSink sink;
    finder->RunKeywordRankLookup(Input({"女鞋"}, 2), sink);
    const auto requests = sim().RequestsTo("/search");
    ASSERT_EQ(requests.size(), 2u);
    // The keyword is UTF-8 percent-encoded, pages count from 1 and each page asks for 499 items;
    // only the second request is checked here.
    EXPECT_EQ(requests[1].target, "/search?q=%E5%A5%B3%E9%9E%8B&page=2&size=499&requery=0&pdduid=0");
    EXPECT_EQ(requests[1].Header("User-Agent"),
              "Mozilla/5.0 (iPhone; CPU iPhone OS 9_1 like Mac OS X) AppleWebKit/601.1.46 (KHTML, like Gecko) "
              "Version/9.0 Mobile/13B143 Safari/601.1");
    EXPECT_EQ(requests[1].HeaderCount("User-Agent"), 1);
    // The goods summary is fetched once for the lookup, not once for each of its two pages.
    EXPECT_EQ(sim().RequestsTo("/v3/goods/880001").size(), 1u);
}

TEST_F(KeywordRankTest, ListsEveryItemOrOnlyPaidOnesBesideTheGoodsItem)
{
    struct Case {
        bool paidOnly;
        std::size_t rows; // 499 items a page; paid at positions 1, 7, 13, ... (84 of them)
    };
    // Listing every item gives all 499 rows of the page. Paid-only gives the 84 paid rows plus the
    // row of the goods item, which stands unpaid at position 5.
    for (const Case c : {Case{false, 499}, Case{true, 85}}) {
        RecordingSink sink;
        auto input = Input({"女鞋"});
        input.show_all = true;
        input.paid_only = c.paidOnly;
        finder->RunKeywordRankLookup(input, sink);
        EXPECT_EQ(sink.rows.size(), c.rows);
        const auto ranked = sink.RankRows();
        ASSERT_EQ(ranked.size(), 1u);
        EXPECT_EQ(ranked[0].rank, "5");
        // The goods item is the fifth row of the full list and the second of the paid list, since
        // only paid position 1 comes before it.
        EXPECT_EQ(sink.rows[c.paidOnly ? 1 : 4].goods_id, kTarget);
        EXPECT_EQ(sink.rows[0].paid_slot, "1 [1]");
        for (const auto& row : sink.rows)
            if (c.paidOnly && row.goods_id != kTarget) {
                EXPECT_FALSE(row.paid_slot.empty());
            }
    }
    // Listing mode still stores the rank once per lookup, so two lookups leave two records.
    EXPECT_EQ(StoredRanks("女鞋"), (std::vector<std::string>{"5", "5"}));
}

TEST_F(KeywordRankTest, PagesZeroAndSeven)
{
    RecordingSink sink;
    // Zero pages sends no search request, yet each keyword is still reported as not found and
    // stored as 0.
    finder->RunKeywordRankLookup(Input({"女鞋", "连衣裙"}, 0), sink);
    EXPECT_TRUE(sim().RequestsTo("/search").empty());
    ASSERT_EQ(sink.rows.size(), 2u);
    EXPECT_EQ(sink.rows[1].rank, "未找到排名");
    EXPECT_EQ(StoredRanks("女鞋"), std::vector<std::string>{"0"});

    auto sinkPtr = std::make_shared<RecordingSink>();
    // Seven pages is refused by StartRankLookup with a message, before any worker starts or
    // request is sent.
    const auto start = finder->StartRankLookup(Input({"女鞋"}, 7), sinkPtr);
    EXPECT_EQ(start.outcome, KeywordRankFinder::StartOutcome::Refused);
    EXPECT_EQ(start.message, "不要超过6页");
    EXPECT_FALSE(finder->IsLookupRunning());
    EXPECT_TRUE(sim().RequestsTo("/search").empty());
}

TEST_F(KeywordRankTest, AKeywordWithoutAReadablePageFailsAndTheLookupGoesOn)
{
    RecordingSink sink;
    // "坏": status 500; "乱": a page that is not JSON (though it names the goods item)
    const auto summary = finder->RunKeywordRankLookup(Input({"坏鞋", "乱码", "女鞋"}, 2), sink);
    EXPECT_TRUE(summary.completed);
    // Both unreadable pages count as failed checks, yet the lookup completes and still ranks the
    // third keyword; a failed keyword stores nothing.
    EXPECT_EQ(summary.FailedChecks(), 2);
    const auto rows = sink.RankRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].rank, "查询失败");
    EXPECT_EQ(rows[1].rank, "查询失败");
    EXPECT_EQ(rows[2].rank, "5");
    EXPECT_TRUE(history->Records(kTarget, "坏鞋").empty());
    EXPECT_TRUE(history->Records(kTarget, "乱码").empty());
    EXPECT_EQ(StoredRanks("女鞋"), std::vector<std::string>{"5"});

    // a broken connection is a failed check too; so is a switched-off search host
    sim().SetFault("/search", Fault(SimFaultKind::Reset));
    RecordingSink reset;
    finder->RunKeywordRankLookup(Input({"连衣裙"}), reset);
    ASSERT_EQ(reset.rows.size(), 1u);
    EXPECT_EQ(reset.rows[0].rank, "查询失败");
    // An empty host override switches the search host off, which also gives the failed text and
    // stores nothing.
    Hosts::Override("search_api", "");
    RecordingSink off;
    finder->RunKeywordRankLookup(Input({"连衣裙"}), off);
    EXPECT_EQ(off.rows.at(0).rank, "查询失败");
    EXPECT_TRUE(history->Records(kTarget, "连衣裙").empty());
}

// A page that fails among the pages is asked for once more. When it fails again the positions after it
// are unknown: a hit before it stands, an item not found before it is "查询失败" (not "未找到排名", not a
// position counted without the missing page) and nothing is stored for it.
TEST_F(KeywordRankTest, APageFailingAmongThePagesIsRetriedOnceThenFailsTheCheck)
{
    struct Case {
        const char* name;
        const char* keyword; // "女鞋": 5 (page 1), "T恤": 500 (page 2)
        const char* failingPage;
        int failures; // 0: throughout
        const char* rank;
        // The count of search calls is expected over three pages with one retry. A single failure
        // on page 2 takes four calls: page 1, page 2, its retry and page 3. A page 2 that keeps
        // failing stops after page 1, page 2 and the retry. A page 1 that keeps failing stops
        // after two calls. A hit on page 1 still leads to pages being read after it.
        std::size_t requests;
    } cases[] = {
        {"page 2 fails once", "T恤", "page=2&", 1, "500", 4},
        {"page 2 fails throughout", "T恤", "page=2&", 0, "查询失败", 3},
        {"page 1 fails throughout, item on page 2", "T恤", "page=1&", 0, "查询失败", 2},
        {"page 2 fails throughout after the hit", "女鞋", "page=2&", 0, "5", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim().ClearRequests();
        // The fault gives status 500 for the case's page, for the given number of failures, where
        // 0 means every time.
        sim().SetFault("/search", {SimFaultKind::Http500, 0, 0, {}, c.failingPage, c.failures});
        // A fresh directory, history and finder for each case keep one case's records out of the
        // next; only the gate is shared.
        TempDir caseDir;
        KeywordHistory caseHistory(caseDir / "Keywords.mdb");
        ASSERT_TRUE(caseHistory.OpenKeywordHistory().ok);
        KeywordRankFinder caseFinder(gate, caseHistory);
        RecordingSink sink;
        const auto summary = caseFinder.RunKeywordRankLookup(Input({c.keyword}, 3), sink);
        sim().ClearFaults();
        ASSERT_EQ(summary.keywords.size(), 1u);
        EXPECT_EQ(summary.keywords[0].rank, c.rank);
        EXPECT_EQ(sim().RequestsTo("/search").size(), c.requests); // no page after the failed one
        const auto records = caseHistory.Records(kTarget, c.keyword);
        if (std::string(c.rank) == "查询失败") {
            EXPECT_TRUE(records.empty());
            EXPECT_EQ(summary.FailedChecks(), 1);
        } else {
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].ranking, c.rank);
        }
    }
}

TEST_F(KeywordRankTest, AFailedSummaryLeavesSalesAndPriceEmpty)
{
    sim().SetFault("/v3/goods", Fault(SimFaultKind::Http500));
    RecordingSink sink;
    finder->RunKeywordRankLookup(Input({"女鞋"}), sink);
    const auto records = history->Records(kTarget, "女鞋");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].ranking, "5");
    EXPECT_EQ(records[0].sales, "");
    EXPECT_EQ(records[0].price, "");
}

TEST_F(KeywordRankTest, RefusesMissingInputAndGoodsIdsThatAreNotDigits)
{
    struct Case {
        std::string goodsId;
        std::vector<std::string> keywords;
        const char* message;
    };
    // A missing goods id, no keywords or only blank ones give one message, and any id with a
    // non-digit character, even a trailing space, gives the other. No request is sent and no goods
    // id is stored.
    const Case cases[] = {
        {"", {"女鞋"}, "请填写关键词和宝贝id"},
        {kTarget, {}, "请填写关键词和宝贝id"},
        {kTarget, {"", " "}, "请填写关键词和宝贝id"},
        {"1'); DROP TABLE idRecord; --", {"女鞋"}, "宝贝id只能是数字"},
        {"../v3/goods/1", {"女鞋"}, "宝贝id只能是数字"},
        {"880001 ", {"女鞋"}, "宝贝id只能是数字"},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        KeywordLookupInput input = Input(c.keywords);
        input.goods_id = c.goodsId;
        const auto summary = finder->RunKeywordRankLookup(input, sink);
        EXPECT_FALSE(summary.started);
        EXPECT_EQ(sink.messages, std::vector<std::string>{c.message}) << c.goodsId;
        EXPECT_EQ(sink.started, 0);
        EXPECT_TRUE(sink.rows.empty());
    }
    EXPECT_TRUE(sim().Requests().empty());
    EXPECT_TRUE(history->GoodsIds().empty());
}

TEST_F(KeywordRankTest, RefusesWhileThePromotionLookupRunsOrTheHistoryIsClosed)
{
    {
        // BusyGuard marks the promotion lookup busy for this block. A timed start is refused with
        // an empty message and a manual start with a message.
        BusyGuard promoted(gate.promotedLookupBusy);
        for (bool timed : {false, true}) {
            auto input = Input({"女鞋"});
            input.timed = timed;
            const auto start = finder->StartRankLookup(input, std::make_shared<RecordingSink>());
            EXPECT_EQ(start.outcome, KeywordRankFinder::StartOutcome::Refused);
            EXPECT_EQ(start.message, timed ? "" : "请稍候查询，当前直通车正在查询关键词");
        }
    }
    // A history that was never opened makes the start fail with the database message before any
    // request is sent.
    KeywordHistory closed(dir / "never-opened.mdb");
    KeywordRankFinder other(gate, closed);
    const auto start = other.StartRankLookup(Input({"女鞋"}), std::make_shared<RecordingSink>());
    EXPECT_EQ(start.message, "链接数据库失败，请关闭再开。");
    EXPECT_TRUE(sim().Requests().empty());
}

TEST_F(KeywordRankTest, StartRunsOnAWorkerAndClearsTheListFirstWhenAsked)
{
    auto sink = std::make_shared<RecordingSink>();
    auto input = Input({"女鞋"});
    input.clear_before = true;
    EXPECT_EQ(finder->StartRankLookup(input, sink).outcome, KeywordRankFinder::StartOutcome::Started);
    // Busy is checked straight after Start returns, while the worker may still be running;
    // WaitForLookup then blocks until it ends.
    EXPECT_TRUE(gate.keywordLookupBusy.IsBusy());
    finder->WaitForLookup();
    EXPECT_EQ(sink->cleared, 1);
    EXPECT_EQ(sink->started, 1);
    EXPECT_EQ(sink->finished, 1);
    EXPECT_TRUE(sink->summary.completed);
    EXPECT_FALSE(finder->IsLookupRunning());
    EXPECT_FALSE(gate.keywordLookupBusy.IsBusy());
}

TEST_F(KeywordRankTest, AStopEndsTheLookupAtOnceAndTheNextOneRuns)
{
    // the second keyword's pages hang until the stop aborts the request in flight
    auto sink = std::make_shared<RecordingSink>();
    // A slow fault of 60 seconds keeps the first search request hanging, and the loop waits up to
    // about five seconds for that request to arrive.
    sim().SetFault("/search", Fault(SimFaultKind::Slow, 60000));
    ASSERT_EQ(finder->StartRankLookup(Input({"女鞋", "连衣裙"}, 3), sink).outcome,
              KeywordRankFinder::StartOutcome::Started);
    for (int i = 0; i < 500 && sim().RequestsTo("/search").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(sim().RequestsTo("/search").empty());

    sink->stopCalled = true;
    const auto again = finder->StartRankLookup(Input({"女鞋"}), sink); // a click while "查询中" stops
    EXPECT_EQ(again.outcome, KeywordRankFinder::StartOutcome::Stopped);
    EXPECT_FALSE(finder->IsLookupRunning());
    finder->WaitForLookup();
    // After the stop no rows arrive, Finished is not called and the busy flag is cleared.
    EXPECT_FALSE(sink->rowsAfterStop);
    EXPECT_EQ(sink->finished, 0);
    EXPECT_FALSE(gate.keywordLookupBusy.IsBusy());
    {
        // Acquiring KeywordFinderLock on the gate shows that the stopped lookup released it.
        KeywordFinderLock lock(gate, {});
        EXPECT_TRUE(lock.Held());
    }
    EXPECT_TRUE(history->Records(kTarget, "女鞋").empty()); // nothing stored for the keyword in progress

    sim().ClearFaults();
    auto next = std::make_shared<RecordingSink>();
    ASSERT_EQ(finder->StartRankLookup(Input({"女鞋"}), next).outcome, KeywordRankFinder::StartOutcome::Started);
    finder->WaitForLookup();
    EXPECT_TRUE(next->summary.completed);
    EXPECT_EQ(StoredRanks("女鞋"), std::vector<std::string>{"5"});
}

TEST_F(KeywordRankTest, PromotionModeAnswersFromTheFirstPage)
{
    struct Case {
        const char* keyword;
        PromotedRankAnswer::Status status;
        const char* slot;
    };
    const Case cases[] = {
        {"连衣裙", PromotedRankAnswer::Status::Found, "7 [2]"},
        {"雪地靴", PromotedRankAnswer::Status::Found, "13 [3]"}, // its paid slot, not the natural hit at 120
        {"T恤", PromotedRankAnswer::Status::NotFound, "未找到排名"}, // page 2 is not read
        {"坏词", PromotedRankAnswer::Status::Failed, "查询失败"},
    };
    for (const Case& c : cases) {
        // The two-argument overload is promotion mode: it reads page 1 only, reports a status and
        // slot text, and stores nothing.
        const PromotedRankAnswer answer = finder->RunKeywordRankLookup(kTarget, c.keyword);
        EXPECT_EQ(answer.status, c.status) << c.keyword;
        EXPECT_EQ(answer.slot_text, c.slot) << c.keyword;
        EXPECT_EQ(answer.time.size(), 19u);
    }
    EXPECT_EQ(sim().RequestsTo("/search").size(), std::size(cases) + 1); // the failed page is asked once more
    EXPECT_TRUE(history->GoodsIds().empty()); // promotion mode stores nothing
    EXPECT_FALSE(gate.promotedLookupBusy.IsBusy());

    BusyGuard pageLookup(gate.keywordLookupBusy);
    // With the page-mode lookup marked busy, promotion mode answers Busy.
    EXPECT_EQ(finder->RunKeywordRankLookup(kTarget, "连衣裙").status, PromotedRankAnswer::Status::Busy);
}

} // namespace
} // namespace shangque::test
