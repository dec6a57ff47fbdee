/*
 * RecordingSink collects the callbacks of a lookup under one mutex and notes whether rows arrived
 * after the test set stopCalled. KeywordRankTest opens a history in a temporary directory before
 * each test and builds a finder on the shared gate and that history. It destroys the finder before
 * the base teardown runs.
 */
#pragma once
// The test program's shared simulator with the search, public API, mobile web and merchant hosts on it, a
// fresh history per test and a sink that records what a lookup reports.
#include "SimGoods.h"
#include "SimHostsTest.h"
#include "TempDir.h"
#include "ranking/KeywordRankFinder.h"
#include "store/KeywordHistory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace shangque::test {

class RecordingSink : public KeywordRankSink {
public:
    // The comma operator keeps the returned lock alive until the end of the full expression, so
    // the counter changes while the mutex is held.
    void ListCleared() override { Lock(), ++cleared; }
    void LookupStarted() override { Lock(), ++started; }
    void RowsAdded(std::vector<KeywordRankRow> added) override
    {
        auto lock = Lock();
        // The test sets stopCalled before it asks for a stop; any batch that arrives after that is
        // flagged so a test can assert that none came.
        if (stopCalled)
            rowsAfterStop = true;
        for (auto& row : added)
            rows.push_back(std::move(row));
    }
    void Message(const std::string& text) override { Lock(), messages.push_back(text); }
    void Finished(const KeywordLookupSummary& s) override { Lock(), summary = s, ++finished; }

    // Rows whose goods id is the looked-up one or that carry a rank text.
    std::vector<KeywordRankRow> RankRows() const
    {
        // It takes no lock, so call it only once no lookup is still adding rows. Only the rank
        // text is tested: a row is kept when its rank is non-empty.
        std::vector<KeywordRankRow> out;
        for (const auto& row : rows)
            if (!row.rank.empty())
                out.push_back(row);
        return out;
    }
    std::size_t RowCount()
    {
        auto lock = Lock();
        return rows.size();
    }

    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m_mutex); }

    int cleared = 0;
    int started = 0;
    int finished = 0;
    std::vector<KeywordRankRow> rows;
    std::vector<std::string> messages;
    KeywordLookupSummary summary;
    // Atomic because the test thread writes it while the lookup worker reads it in RowsAdded.
    std::atomic<bool> stopCalled{false};
    bool rowsAfterStop = false;

private:
    std::mutex m_mutex;
};

class KeywordRankTest : public SimHostsTest {
protected:
    std::vector<std::string> SimHostKeys() const override
    {
        return {"search_api", "public_api", "mobile_web", "merchant"};
    }
    void SetUp() override
    {
        SimHostsTest::SetUp();
        history = std::make_unique<KeywordHistory>(dir / "Keywords.mdb");
        ASSERT_TRUE(history->OpenKeywordHistory().ok);
        finder = std::make_unique<KeywordRankFinder>(gate, *history);
    }
    void TearDown() override
    {
        // Releasing the finder before the base teardown keeps it from outliving the simulated
        // hosts it uses.
        finder.reset();
        SimHostsTest::TearDown();
    }

    static KeywordLookupInput Input(std::vector<std::string> keywords, int pages = 1)
    {
        KeywordLookupInput input;
        input.goods_id = sim_goods::kTargetId;
        input.keywords = std::move(keywords);
        input.pages = pages;
        return input;
    }
    std::vector<std::string> StoredRanks(const std::string& keyword)
    {
        std::vector<std::string> ranks;
        for (const auto& record : history->Records(sim_goods::kTargetId, keyword))
            ranks.push_back(record.ranking);
        return ranks;
    }

    TempDir dir;
    KeywordFinderGate gate;
    std::unique_ptr<KeywordHistory> history;
    std::unique_ptr<KeywordRankFinder> finder;
};

} // namespace shangque::test
