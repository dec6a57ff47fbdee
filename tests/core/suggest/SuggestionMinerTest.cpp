// The suggestion miner against the platform simulator: levels and marks, skipped first words, numbering
// across runs, stop, escapes, the encodings of both requests, failed answers and the table's capacity.
#include "ranking/SuggestionMiner.h"

#include "PlatformSim.h"
#include "SimFaults.h"
#include "SimRoutes.h"
#include "web/Hosts.h"

#include <gtest/gtest.h>

#include <set>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace shangque {
namespace {

using test::Fault;

class CollectingSink : public SuggestionSink {
public:
    void RowAdded(const LongTailRow& row) override
    {
        std::lock_guard lock(m_mutex);
        rows.push_back(row);
        if (onRow)
            onRow(row);
    }
    void Finished(const std::string& message) override
    {
        std::lock_guard lock(m_mutex);
        finished.push_back(message);
    }
    size_t RowCount()
    {
        std::lock_guard lock(m_mutex);
        return rows.size();
    }

    std::vector<LongTailRow> rows;
    std::vector<std::string> finished;
    std::function<void(const LongTailRow&)> onRow;

private:
    std::mutex m_mutex;
};

bool WaitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The query values of the suggestion requests the simulator received, as sent.
std::vector<std::string> SuggestQueries(const PlatformSim& sim)
{
    std::vector<std::string> queries;
    for (const SimRequestRecord& r : sim.RequestsTo("/search_suggest"))
        queries.push_back(r.params.find("query")->second);
    return queries;
}

// One simulator for the whole suite (stopping one waits for its kept-alive connections).
class SuggestionMinerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_sim = new PlatformSim(false);
        RegisterSuggestRoutes(*s_sim);
        s_sim->server().set_tcp_nodelay(true);
        s_sim->server().set_keep_alive_timeout(1); // a stop waits for kept-alive connections
        // The goods total of a word: its length in bytes (as the server reads it) times 100; a word that starts with
        // "坏" gets a page that is not JSON.
        s_sim->Get("/search", [](const httplib::Request& request, httplib::Response& response) {
            const std::string q = request.get_param_value("q");
            {
                std::lock_guard lock(s_totalsMutex);
                s_totalTargets.push_back(request.target);
            }
            if (q.rfind("坏", 0) == 0)
                return response.set_content("<html>oops</html>", "text/html");
            response.set_content(R"({"items":[],"total":)" + std::to_string(q.size() * 100) + "}", "application/json");
        });
        ASSERT_TRUE(s_sim->Start());
    }
    static void TearDownTestSuite()
    {
        delete s_sim;
        s_sim = nullptr;
    }
    void SetUp() override
    {
        m_sim.ClearFaults();
        m_sim.ClearRequests();
        std::lock_guard lock(s_totalsMutex);
        s_totalTargets.clear();
        Hosts::Override("search_api", m_sim.BaseUrl());
    }
    void TearDown() override { Hosts::Reset(); }

    struct Mined {
        std::vector<LongTailRow> rows;
        std::vector<std::string> finished;
    };
    Mined Mine(std::vector<std::string> roots, bool totals = false)
    {
        CollectingSink sink;
        EXPECT_TRUE(m_miner.MineSuggestions({ std::move(roots), totals }, sink, {}));
        return { sink.rows, sink.finished };
    }
    static std::vector<std::string> TotalTargets()
    {
        std::lock_guard lock(s_totalsMutex);
        return s_totalTargets;
    }

    static inline PlatformSim* s_sim = nullptr;
    static inline std::mutex s_totalsMutex;
    static inline std::vector<std::string> s_totalTargets;
    PlatformSim& m_sim = *s_sim;
    SuggestionMiner m_miner;
};

TEST_F(SuggestionMinerTest, MinesThreeLevelsWithoutRepeatingTheMinedWord)
{
    Mined sink = Mine({ "女鞋" });
    // Each answer holds the query and nine words: 10 rows of level 1 (the root's own row among them), then
    // 9 x 9 of level 2 and 81 x 9 of level 3 (the answer's echo of the mined word is not listed again).
    ASSERT_EQ(sink.rows.size(), 820u);
    ASSERT_EQ(sink.finished, std::vector<std::string> { "挖词完成" });
    for (size_t i = 0; i < sink.rows.size(); ++i) {
        const LongTailRow& row = sink.rows[i];
        EXPECT_EQ(row.number, static_cast<int>(i + 1));
        EXPECT_EQ(row.level, i < 10 ? MiningLevel::One : i < 91 ? MiningLevel::Two : MiningLevel::Three) << i;
        EXPECT_EQ(row.goods_total, "");
    }
    EXPECT_EQ(sink.rows[0].word, "女鞋"); // the answer's query gets a row of its own
    EXPECT_EQ(sink.rows[1].word, "女鞋新款");
    EXPECT_EQ(sink.rows[10].word, "女鞋新款新款"); // not "女鞋新款" again
    EXPECT_EQ((sink.rows[0].Cells()), (std::vector<std::string> { "1", "女鞋", "", "√", "", "" }));
    EXPECT_EQ((sink.rows[10].Cells()), (std::vector<std::string> { "11", "女鞋新款新款", "", "", "√", "" }));
    EXPECT_EQ((sink.rows[91].Cells()), (std::vector<std::string> { "92", "女鞋新款新款新款", "", "", "", "√" }));
    std::set<std::string> words;
    for (const LongTailRow& row : sink.rows)
        EXPECT_TRUE(words.insert(row.word).second) << "listed twice: " << row.word;

    // Level 2 asks for level-one words 2..10 (not "女鞋" again), level 3 for every level-two word.
    const std::vector<std::string> queries = SuggestQueries(m_sim);
    ASSERT_EQ(queries.size(), 91u);
    EXPECT_EQ(queries[0], "女鞋");
    EXPECT_EQ(queries[1], "女鞋新款");
    EXPECT_EQ(queries[9], "女鞋真皮");
    EXPECT_EQ(queries[10], "女鞋新款新款");
    EXPECT_EQ(queries[90], "女鞋真皮真皮");
    EXPECT_TRUE(TotalTargets().empty()); // no goods totals asked for
}

// A blank line among the root words would be mined as an empty root (about 990 unrelated words).
TEST_F(SuggestionMinerTest, BlankRootLinesAreSkipped)
{
    Mined sink = Mine(SuggestionMiner::SplitRootWords("女鞋\r\n\r\n  \r\n"));
    EXPECT_EQ(sink.rows.size(), 820u);
    const std::vector<std::string> queries = SuggestQueries(m_sim);
    ASSERT_EQ(queries.size(), 91u);
    for (const std::string& query : queries)
        EXPECT_EQ(query.rfind("女鞋", 0), 0u) << "[" << query << "]";
}

TEST_F(SuggestionMinerTest, DecodesPercentEscapesAndMinesTheDecodedWord)
{
    Mined sink = Mine({ "女鞋" });
    EXPECT_EQ(sink.rows[4].word, "女鞋 加绒");
    EXPECT_EQ(sink.rows[6].word, "女鞋红色");
    EXPECT_EQ(sink.rows[7].word, "女鞋A款");
    const std::vector<std::string> queries = SuggestQueries(m_sim);
    EXPECT_EQ(queries[4], "女鞋 加绒");
    EXPECT_EQ(queries[7], "女鞋A款");
}

TEST_F(SuggestionMinerTest, SendsEveryByteOfTheWordEscapedInTheSuggestionRequest)
{
    Mine({ "女鞋", "abc" });
    const auto requests = m_sim.RequestsTo("/search_suggest");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().target, "/search_suggest?query=%E5%A5%B3%E9%9E%8B&pdduid=0");
    bool sawAbc = false;
    for (const auto& r : requests)
        sawAbc = sawAbc || r.target == "/search_suggest?query=%61%62%63&pdduid=0";
    EXPECT_TRUE(sawAbc);
    // A level-two word carries the decoded escapes, encoded again byte by byte.
    EXPECT_EQ(requests[4].target, "/search_suggest?query=%E5%A5%B3%E9%9E%8B%20%E5%8A%A0%E7%BB%92&pdduid=0");
}

TEST(SuggestionUrlTest, GoodsTotalQueryEscapesOnlyWhatAUrlCannotCarry)
{
    const struct {
        std::string word;
        std::string value;
    } cases[] = {
        { "abc", "abc" },
        { "女鞋", "%E5%A5%B3%E9%9E%8B" },
        { "女鞋%20加绒", "%E5%A5%B3%E9%9E%8B%20%E5%8A%A0%E7%BB%92" }, // the word as matched, escapes kept
        { "a b", "a%20b" },
        { "100%", "100%25" }, // a lone "%" would break the URL
        { "a&size=1#x+y", "a%26size=1%23x%2By" }, // cannot add or cut query parameters
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SuggestionMiner::GoodsTotalUrl("http://h", c.word),
            "http://h/search?size=20&q=" + c.value + "&requery=0&page=1&pdduid=0")
            << c.word;
    EXPECT_EQ(SuggestionMiner::SuggestUrl("http://h", "abc"), "http://h/search_suggest?query=%61%62%63&pdduid=0");
}

TEST_F(SuggestionMinerTest, LooksUpGoodsTotalsOfTheWordsAsMatched)
{
    Mined sink = Mine({ "坏鞋", "女鞋" }, true);
    // "坏鞋" gets an error page: no rows; "女鞋" goes on.
    ASSERT_EQ(sink.rows.size(), 820u);
    EXPECT_EQ(sink.rows[0].goods_total, "600");
    EXPECT_EQ(sink.rows[4].word, "女鞋 加绒");
    EXPECT_EQ(sink.rows[4].goods_total, "1300"); // the server reads "女鞋 加绒": 13 bytes
    const std::vector<std::string> totals = TotalTargets();
    ASSERT_EQ(totals.size(), 820u);
    EXPECT_EQ(totals[4], "/search?size=20&q=%E5%A5%B3%E9%9E%8B%20%E5%8A%A0%E7%BB%92&requery=0&page=1&pdduid=0");
}

TEST_F(SuggestionMinerTest, GoodsTotalIsEmptyWhenTheAnswerIsNotJson)
{
    EXPECT_EQ(SuggestionMiner::FetchGoodsTotal(m_sim.BaseUrl(), "女鞋"), "600");
    EXPECT_EQ(SuggestionMiner::FetchGoodsTotal(m_sim.BaseUrl(), "坏鞋"), "");
    m_sim.SetFault("/search", Fault(SimFaultKind::Http500));
    EXPECT_EQ(SuggestionMiner::FetchGoodsTotal(m_sim.BaseUrl(), "女鞋"), "");
}

TEST_F(SuggestionMinerTest, FailedOrEmptyAnswersAddNoRows)
{
    // An error page, a dropped connection, an answer that never comes (every double-quoted string of an
    // answer counts, so a garbage body with quote bytes in it would add rows).
    const SimFault faults[]
        = { Fault(SimFaultKind::Http500), Fault(SimFaultKind::Reset), Fault(SimFaultKind::Timeout, 100) };
    for (const SimFault& fault : faults) {
        m_sim.SetFault("/search_suggest", fault);
        Mined sink = Mine({ "女鞋", "男鞋" });
        EXPECT_TRUE(sink.rows.empty()) << SimFaultKindName(fault.kind);
        EXPECT_EQ(sink.finished, std::vector<std::string> { "挖词完成" });
    }
    m_sim.ClearFaults();
    m_sim.ClearRequests();
    Mined sink = Mine({ "坏了", "无货" });
    // An error page adds nothing; an answer without suggestions only its query, mined no further.
    ASSERT_EQ(sink.rows.size(), 1u);
    EXPECT_EQ(sink.rows[0].word, "无货");
    EXPECT_EQ(sink.rows[0].number, 1);
    EXPECT_EQ(SuggestQueries(m_sim).size(), 2u);
}

TEST_F(SuggestionMinerTest, EachRootWordMinesOnlyItsOwnLevels)
{
    Mined sink = Mine({ "女鞋", "男鞋" });
    ASSERT_EQ(sink.rows.size(), 1640u);
    EXPECT_EQ(sink.rows[820].word, "男鞋");
    EXPECT_EQ(sink.rows[820].number, 821);
    EXPECT_EQ(sink.rows[820].level, MiningLevel::One);
    const std::vector<std::string> queries = SuggestQueries(m_sim);
    ASSERT_EQ(queries.size(), 182u);
    EXPECT_EQ(queries[91], "男鞋");
    for (size_t i = 91; i < queries.size(); ++i)
        EXPECT_EQ(queries[i].rfind("男鞋", 0), 0u) << queries[i];
}

TEST_F(SuggestionMinerTest, NumberingContinuesAcrossRunsUntilCleared)
{
    Mine({ "女鞋" });
    Mined second = Mine({ "坏了", "女鞋" });
    ASSERT_FALSE(second.rows.empty());
    EXPECT_EQ(second.rows.front().number, 821);
    EXPECT_EQ(m_miner.RowCounter(), 1640);
    m_miner.Clear();
    Mined third = Mine({ "女鞋" });
    EXPECT_EQ(third.rows.front().number, 1);
}

TEST_F(SuggestionMinerTest, StopInLevelTwoEndsTheRunWithNoFurtherRow)
{
    std::stop_source stop;
    CollectingSink sink;
    sink.onRow = [&](const LongTailRow& row) {
        if (row.number == 15)
            stop.request_stop(); // the fifth word of level 2
    };
    EXPECT_FALSE(m_miner.MineSuggestions({ { "女鞋", "男鞋" }, false }, sink, stop.get_token()));
    EXPECT_EQ(sink.rows.size(), 15u);
    EXPECT_EQ(sink.rows.back().level, MiningLevel::Two);
    EXPECT_TRUE(sink.finished.empty());
    EXPECT_EQ(m_miner.RowCounter(), 15);
    EXPECT_EQ(SuggestQueries(m_sim).size(), 2u); // no request after the stop
}

TEST_F(SuggestionMinerTest, StopOfAWorkerRunAbortsTheRequestInFlight)
{
    auto sink = std::make_shared<CollectingSink>();
    sink->onRow = [this](const LongTailRow& row) {
        if (row.number == 10)
            m_sim.SetFault("/search_suggest", Fault(SimFaultKind::Slow, 60000)); // level 2 hangs
    };
    ASSERT_TRUE(m_miner.Start({ { "女鞋" }, false }, sink));
    EXPECT_FALSE(m_miner.Start({ { "男鞋" }, false }, sink)); // one run at a time
    ASSERT_TRUE(WaitFor([&] { return sink->RowCount() == 10; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the slow request is in flight now
    m_miner.Stop();
    EXPECT_FALSE(m_miner.Running());
    EXPECT_EQ(m_miner.RowCounter(), 10);
    m_sim.ClearFaults();
    // The next run starts at once (the aborted worker is gone) and continues the numbering.
    auto next = std::make_shared<CollectingSink>();
    ASSERT_TRUE(m_miner.Start({ { "女鞋" }, false }, next));
    ASSERT_TRUE(WaitFor([&] { return next->RowCount() == 820; }));
    m_miner.Stop(); // after the last row: Finished may or may not have been handed over
    EXPECT_EQ(next->rows.front().number, 11);
    EXPECT_EQ(sink->RowCount(), 10u);
    EXPECT_TRUE(sink->finished.empty());
}

TEST_F(SuggestionMinerTest, AFullTableEndsTheRunAsFinished)
{
    std::vector<std::string> roots;
    for (int i = 0; i < 19; ++i)
        roots.push_back("鞋" + std::to_string(i)); // 19 x 820 words > 14999 rows
    Mined sink = Mine(roots);
    ASSERT_EQ(sink.rows.size(), static_cast<size_t>(SuggestionMiner::kMaxRows));
    EXPECT_EQ(sink.rows.back().number, 14999);
    EXPECT_EQ(sink.finished, std::vector<std::string> { "挖词完成" });
    EXPECT_EQ(SuggestQueries(m_sim).back().rfind("鞋18", 0), 0u); // the run stopped asking once full
    m_sim.ClearRequests();
    Mined more = Mine({ "女鞋" });
    EXPECT_TRUE(more.rows.empty());
    EXPECT_EQ(more.finished, std::vector<std::string> { "挖词完成" });
    EXPECT_TRUE(m_sim.RequestsTo("/search_suggest").empty());
}

TEST(SuggestionRootWordsTest, SplitsTheBoxIntoLines)
{
    const struct {
        std::string text;
        std::vector<std::string> words;
    } cases[] = {
        { "女鞋\r\n男鞋", { "女鞋", "男鞋" } },
        { "女鞋\r\n\r\n男鞋\r\n", { "女鞋", "", "男鞋" } },
        { "女鞋\n男鞋\n", { "女鞋", "男鞋" } }, // line breaks as a widget hands them over
        { "", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SuggestionMiner::SplitRootWords(c.text), c.words) << c.text;
}

} // namespace
} // namespace shangque
