#pragma once
// A simulator for the whole test program, every host pointed at it, a fresh history per test and a
// sink that records what a lookup reports.
#include "PlatformSim.h"
#include "SimGoods.h"
#include "TempDir.h"
#include "ranking/KeywordRankFinder.h"
#include "store/KeywordHistory.h"
#include "web/Hosts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace shangque::test {

class RecordingSink : public KeywordRankSink {
public:
    void ListCleared() override { Lock(), ++cleared; }
    void LookupStarted() override { Lock(), ++started; }
    void RowsAdded(std::vector<KeywordRankRow> added) override
    {
        auto lock = Lock();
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
    std::atomic<bool> stopCalled{false};
    bool rowsAfterStop = false;

private:
    std::mutex m_mutex;
};

class KeywordRankTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_sim = new PlatformSim();
        ASSERT_TRUE(s_sim->Start());
    }
    static void TearDownTestSuite()
    {
        delete s_sim;
        s_sim = nullptr;
    }
    void SetUp() override
    {
        Hosts::Reset();
        for (const char* key : {"search_api", "public_api", "mobile_web", "merchant"})
            Hosts::Override(key, s_sim->BaseUrl());
        s_sim->ClearFaults();
        s_sim->ClearRequests();
        history = std::make_unique<KeywordHistory>(dir / "Keywords.mdb");
        ASSERT_TRUE(history->OpenKeywordHistory().ok);
        finder = std::make_unique<KeywordRankFinder>(gate, *history);
    }
    void TearDown() override
    {
        finder.reset();
        s_sim->ClearFaults();
        Hosts::Reset();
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

    static PlatformSim* s_sim;
    TempDir dir;
    KeywordFinderGate gate;
    std::unique_ptr<KeywordHistory> history;
    std::unique_ptr<KeywordRankFinder> finder;
};

inline PlatformSim* KeywordRankTest::s_sim = nullptr;

} // namespace shangque::test
