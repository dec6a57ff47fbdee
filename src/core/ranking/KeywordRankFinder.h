#pragma once
// Finds where a goods item stands in the platform's keyword search results: page by page (499 results a
// page, paid results counted as positions), with the paid slot of a paid hit. Every keyword's rank is
// stored in the keyword rank history together with the goods item's sales and price.
//
// Page mode (the tab "关键词排名", the CLI): StartRankLookup on the UI thread checks and starts the lookup
// on a worker; the rows and messages come back through a KeywordRankSink, called on the worker thread.
// Promotion mode (the promoted-keyword list): one keyword, first page only, answered with the rank text.
//
//   KeywordRankFinder finder(gate, history);
//   auto start = finder.StartRankLookup(input, sink);          // Started, Stopped (it was running) or Refused
//   if (!start.message.empty()) ShowMessage(start.message);
//   ...
//   PromotedRankAnswer answer = finder.RunKeywordRankLookup("880001", "连衣裙", stop);   // "7 [2]", time
//
// Stopping sets the job's stop token: the request in flight is aborted, no row follows, nothing is stored
// for the keyword in progress and KeywordFinderLock is free again.
#include "jobs/Job.h"
#include "ranking/KeywordFinderLock.h"
#include "ranking/KeywordRankRow.h"
#include "ranking/RankChange.h"
#include "store/KeywordHistory.h"

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace shangque {


// The inputs of one page-mode lookup, read from the tab (or the command line) when it starts.
struct KeywordLookupInput {
    std::string goods_id;
    std::vector<std::string> keywords; // blank entries are skipped
    int pages = 1;                     // 0 to 6
    bool show_all = false;             // "显示所有宝贝"
    bool paid_only = false;            // "只显示直通车宝贝" (only together with show_all)
    bool clear_before = false;         // "查询前清空表格"
    bool timed = false;                // "定时查询" is ticked: refusals that a timer would repeat stay silent
};

// What became of one keyword of a lookup.
struct KeywordOutcome {
    std::string keyword;
    std::string rank;    // position, "未找到排名" or "查询失败"
    bool stored = false; // its record reached the history
    PreviousRank previous; // the keyword's record before this lookup (for "变化" and rank-drop alerts)
};

struct KeywordLookupSummary {
    bool started = false;   // the inputs were accepted and the lookup ran
    bool completed = false; // every keyword was looked up and stored: the page says "完成"
    bool stopped = false;
    std::vector<KeywordOutcome> keywords;

    // Keywords whose pages could not be read at all.
    int FailedChecks() const;
};

// Events of a page-mode lookup, called on the thread that runs it.
class KeywordRankSink {
public:
    virtual ~KeywordRankSink() = default;
    // "查询前清空表格" is ticked: empty the list.
    virtual void ListCleared() {}
    // The lookup runs: the button reads "查询中".
    virtual void LookupStarted() {}
    // Rows to append to the list, in order (one page's rows at a time).
    virtual void RowsAdded(std::vector<KeywordRankRow> rows) = 0;
    // A text for a message box.
    virtual void Message(const std::string& text) = 0;
    // The lookup ended (not called for a lookup that was stopped from outside).
    virtual void Finished(const KeywordLookupSummary& summary) {}
};

// The answer of a promotion-mode lookup for the promoted-keyword list.
struct PromotedRankAnswer {
    enum class Status { Found, NotFound, Failed, Stopped, Busy };
    Status status = Status::Stopped;
    std::string slot_text; // for "排名[推广位]": "37 [2]", "120 [0]", "未找到排名" or "查询失败"
    std::string time;      // for "查排名时间": local time of the answer
};

// One search page as read: its lists, and whether an answer that is JSON arrived.
struct SearchPageRead {
    SearchItem items;
    bool read = false;
    std::chrono::steady_clock::time_point answered; // when the answer (or the failure) came back
};

// One keyword's search as the lookup compares it with the keyword's last record.
struct KeywordSearch {
    std::optional<KeywordPreviousLookup> previous; // the last record, none for a first lookup
    int pagesRead = 0; // pages read (a failed page ends the reading)
    int natural = 0;   // the goods item's last natural place on them; 0: none
    int paid = 0;      // its last paid place; 0: none

    // The record to compare a hit of that kind with.
    PreviousRank Previous(bool paidHit) const;
    // This lookup read fewer pages than the last record's (a record without its pages counts as no deeper).
    bool Shallower() const;
};

struct MatchOptions {
    std::string goods_id;
    std::string keyword;
    bool show_all = false;
    bool paid_only = false;
};

class KeywordRankFinder {
public:
    static constexpr int kMaxPages = 6;
    static constexpr int kPageSize = 499;

    static constexpr const char* kTooManyPagesMessage = "不要超过6页";
    static constexpr const char* kPromotedBusyMessage = "请稍候查询，当前直通车正在查询关键词";
    static constexpr const char* kMissingInputMessage = "请填写关键词和宝贝id";
    static constexpr const char* kBadGoodsIdMessage = "宝贝id只能是数字";
    static constexpr const char* kStoreFailedMessage = "写入数据失败，请关闭再开。";
    static constexpr const char* kHistoryClosedMessage = "链接数据库失败，请关闭再开。";
    static constexpr const char* kDoneMessage = "完成";
    static constexpr const char* kNotFoundText = "未找到排名";
    static constexpr const char* kFailedText = "查询失败";
    static constexpr const char* kIphoneUserAgentLine =
        "User-Agent:Mozilla/5.0 (iPhone; CPU iPhone OS 9_1 like Mac OS X) AppleWebKit/601.1.46 (KHTML, like Gecko) "
        "Version/9.0 Mobile/13B143 Safari/601.1";

    KeywordRankFinder(KeywordFinderGate& gate, KeywordHistory& history);
    ~KeywordRankFinder();
    KeywordRankFinder(const KeywordRankFinder&) = delete;
    KeywordRankFinder& operator=(const KeywordRankFinder&) = delete;

    enum class StartOutcome { Started, Stopped, Refused };
    struct StartResult {
        StartOutcome outcome = StartOutcome::Refused;
        std::string message; // to show; "" when none
    };

    // "查排名" clicked (or a timed cycle), UI thread. A running lookup is stopped instead (nothing else
    // happens); otherwise the checks of the tab run and the lookup starts on a worker.
    StartResult StartRankLookup(KeywordLookupInput input, std::shared_ptr<KeywordRankSink> sink);
    // True from a start until the lookup ends or is stopped (the button reads "查询中").
    bool IsLookupRunning() const;
    // Stops the running lookup at once; its worker winds down by itself.
    void StopLookup();
    // Waits for the worker (tests, shutdown).
    void WaitForLookup();

    // Page mode on the calling thread (the CLI): the same checks as a start, then the whole lookup.
    KeywordLookupSummary RunKeywordRankLookup(const KeywordLookupInput& input, KeywordRankSink& sink,
                                              std::stop_token stop = {});

    // Promotion mode on the calling thread: the first page of one keyword. Busy while a page-mode lookup
    // (or another promotion-mode lookup) runs.
    PromotedRankAnswer RunKeywordRankLookup(const std::string& goods_id, const std::string& keyword,
                                            std::stop_token stop = {});

    // Requests page `page` (from 1) of the keyword's results and reads it. Not read (no items) on a
    // transport failure, an error status or an answer that is not JSON.
    static SearchPageRead ReadSearchPage(const std::string& keyword, int page, std::stop_token stop = {});
    // Reads the lists of a search page's text; isJson tells whether the text parsed as JSON.
    static SearchItem ParseSearchPage(std::string_view text, bool* isJson = nullptr);
    // Counts the page's items into the counters. With rows: the page-mode rows of the page are appended.
    // With promotedSlot: the promotion-mode text of the last hit is written there.
    static void MatchSearchItems(const SearchItem& items, const MatchOptions& options, RankCounters& counters,
                                 std::vector<KeywordRankRow>* rows, std::string* promotedSlot = nullptr);

    static std::string SearchUrl(const std::string& keyword, int page);
    // "(paid − 1) × 6 + 1 [paid]": the n-th paid item's slot as the page shows it.
    static std::string PaidSlotText(int paidCount);
    // The platform's mobile search page and goods page (menu items "打开搜索" and "打开链接").
    static std::string MobileSearchUrl(const std::string& keyword);
    static std::string GoodsPageUrl(const std::string& goods_id);

private:
    KeywordLookupSummary RunPageLookup(const KeywordLookupInput& input, KeywordRankSink& sink, std::stop_token stop);
    // Reads the keyword's pages and emits their rows; false when stopped.
    bool LookupKeyword(const KeywordLookupInput& input, const std::string& keyword, KeywordRankSink& sink,
                       std::stop_token stop, KeywordOutcome& outcome, KeywordSearch& search);

    KeywordFinderGate& m_gate;
    KeywordHistory& m_history;
    Job m_job;
    bool m_stopped = true; // UI thread: the current job was stopped (or none was started)
};

} // namespace shangque
