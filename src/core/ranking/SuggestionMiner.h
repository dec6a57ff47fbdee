#pragma once
// Mines the platform's search-box suggestions for root words, three levels deep, and reports every word
// it receives as one row of the long-tail table (optionally with the number of goods on sale for it).
//
//   SuggestionMiner miner;                                // asks the search_api host (Hosts)
//   miner.Start({roots, /*goods_totals=*/true}, sink);   // page: runs on a Job, events arrive on that thread
//   miner.Stop();                                         // returns once no further event can arrive
//   miner.MineSuggestions(input, sink, stop_token);       // CLI, tests: the same run on the calling thread
//
// The row counter belongs to the miner, not to a run: a new run continues the numbering of the last one
// and only Clear() starts again at 1. No run writes more than kMaxRows rows into the table.
#include "jobs/Job.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace shangque {

// The level to which the words now being added belong; None between requests.
enum class MiningLevel { None = 0, One = 1, Two = 2, Three = 3 };

// One row of the long-tail table.
struct LongTailRow {
    int number = 0; // "序号", 1, 2, 3 ... across runs
    std::string word; // "关键词", percent escapes decoded
    std::string goods_total; // "在售宝贝数", empty unless goods totals were asked for
    MiningLevel level = MiningLevel::None; // the mark column holding "√"

    // The six cells in column order.
    std::vector<std::string> Cells() const;
};

struct SuggestionInput {
    std::vector<std::string> root_words; // in line order; blank lines are no root words and are skipped
    bool goods_totals = false; // the "宝贝数量" box: look up the goods total of every word
};

// Events of a run. They arrive on the thread that runs it; a page passes them on to its own thread.
class SuggestionSink {
public:
    virtual ~SuggestionSink() = default;
    virtual void RowAdded(const LongTailRow& row) = 0;
    // The run went through all root words, or filled the table: `message` is "挖词完成".
    virtual void Finished(const std::string& message) = 0;
    // A suggestion request got no answer at all (the run goes on with the next word). The table does not
    // show this; the command-line tool tells a host that never answered from one that has no words.
    virtual void RequestFailed(const std::string& word, const std::string& reason) { }
    // A suggestion request got an answer (whether or not it held words).
    virtual void Answered(const std::string& word) { }
    // Mining of root word `root` (from 1, of `roots`) goes into `level`: for a progress line.
    virtual void LevelStarted(std::size_t root, std::size_t roots, MiningLevel level) { }
};

class SuggestionMiner {
public:
    static constexpr int kTableCapacity = 15000; // rows of the table while a run goes, header included
    static constexpr int kMaxRows = kTableCapacity - 1; // data rows that fit below the header
    static constexpr const char* kFinishedMessage = "挖词完成";

    // The captions of the long-tail table, in column order.
    static const std::array<std::string, 6>& Captions();
    // The root-word box split into root words (lines at CR LF; a lone LF counts as a line break too).
    static std::vector<std::string> SplitRootWords(std::string_view boxText);

    SuggestionMiner();
    ~SuggestionMiner();
    SuggestionMiner(const SuggestionMiner&) = delete;
    SuggestionMiner& operator=(const SuggestionMiner&) = delete;

    // Starts a run on a worker. False (nothing starts) while a run is going. The sink must outlive the run
    // (until Stop() returns or Finished arrived).
    bool Start(SuggestionInput input, std::shared_ptr<SuggestionSink> sink);
    // Ends the running run at once: the request in flight is aborted, and once Stop() returns no row and
    // no Finished of that run can arrive any more. Rows already reported stay. Harmless when idle.
    void Stop();
    bool Running() const;

    // The whole run on the calling thread (the worker body). Returns false when it was stopped.
    bool MineSuggestions(const SuggestionInput& input, SuggestionSink& sink, std::stop_token stop);

    // The goods total of one word ("total" of the search answer), or "" when the answer is not JSON.
    static std::string FetchGoodsTotal(const std::string& base, const std::string& word, std::stop_token stop = {});

    // The last data row written; survives runs, reset only by Clear().
    int RowCounter() const { return m_rowCounter.load(); }
    // Back to row 0 (the "清空" menu item). A running run goes on numbering from 1. `whileHeld` runs while
    // no row can be handed over, so a page can drop the rows it has not shown yet without losing new ones.
    void Clear(const std::function<void()>& whileHeld = nullptr);

    // URL of the suggestion request for a word: every UTF-8 byte of it written as %XX.
    static std::string SuggestUrl(const std::string& base, const std::string& word);
    // URL of the goods-total request: the word as it is, only what a URL cannot carry percent-encoded
    // (and "&", "#" and "+", which would end or change the query value).
    static std::string GoodsTotalUrl(const std::string& base, const std::string& word);

private:
    struct MiningState;

    // Returns false once the run must end (stopped, or the table is full).
    bool FetchSuggestions(const std::string& word, const SuggestionInput& input, MiningState& state,
        SuggestionSink& sink, std::stop_token stop);
    // Writes one row under the emit lock. False when stopped or the table is full.
    bool AddRow(
        std::string word, std::string goodsTotal, MiningLevel level, SuggestionSink& sink, const std::stop_token& stop);
    bool TableFull() const { return m_rowCounter.load() >= kMaxRows; }

    std::mutex m_emitMutex; // held while an event is handed to a sink, so Stop() can wait it out
    std::atomic<int> m_rowCounter { 0 };

    std::mutex m_jobMutex;
    std::atomic<bool> m_running { false }; // from Start until Finished is handed over or Stop()
    Job m_job;
};

} // namespace shangque
