#pragma once
// The competitor sales monitor (tab "对手监控"): looks up other shops' goods by goods id (main picture, total
// sales, average daily sales since creation, creation date, days online, price), and samples the goods the
// merchant marks ("√") at an interval and once at the start of every day. Each sample (time, total sales,
// goods id, price) goes into the sample database "data.db"; the ids of every goods item ever marked go into
// the file "idjl", from which "监控历史" rebuilds the list.
//
//   CompetitorMonitor monitor;                        // data.db and idjl under the data folder
//   monitor.EnsureDatabase();                         // at start
//   monitor.StartLookup(ids, lookupSink);             // rows come back through the sink, in order (worker)
//   monitor.AddGoodsRow(row);                         // UI thread, for each row that came back
//   auto outcome = monitor.ToggleMonitor(0);          // marks row 0; starts a refresh
//   if (outcome.start_refresh) monitor.StartRefresh(refreshSink);
//   monitor.OnClockTick(refreshSink);                 // every second: the day's first sample
//
// The grid (rows) belongs to the UI thread. A refresh runs on a worker over the marked ids as they were when
// it started, so rows may be deleted meanwhile; at most one refresh runs at a time, however it was started.
// The CLI calls RefreshSales on its own thread.
#include "jobs/BusyFlag.h"
#include "jobs/Job.h"
#include "monitor/CompetitorGoods.h"
#include "monitor/RefusalPace.h"
#include "util/TimeText.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace shangque {

// One stored sample, as a refresh reports it.
struct CompetitorSampleEvent {
    std::string goods_id;
    std::string title; // the goods item's title, as the answer named it (for alerts)
    std::string time;
    std::string sales;
    std::string price; // "" when the answer carried sales but no readable price
    std::optional<long long> previous_sales; // sales of the goods item's previous sample, when it had one
};

// A goods item a refresh could not sample, and why ("无销量", "平台拒绝：请输入验证码", ...).
struct SkippedGoods {
    std::string goods_id;
    std::string reason;
};

struct RefreshSummary {
    bool ran = false; // false: a refresh was running already
    bool completed = false; // every marked goods item was sampled
    bool stopped = false; // the stop token ended it
    std::string time; // the refresh's sample time, YYYY-MM-DD hh:mm:ss
    int total = 0; // goods items the refresh was to sample
    int stored = 0;
    // Goods items not sampled, in order. One that cannot be sampled is skipped and the others go on; after
    // a refusal (verification, "too frequent") the refresh asks no more, and the rest are named here too.
    std::vector<SkippedGoods> skipped;
    bool refused = false; // the platform refused the refresh: the watcher backs off
    std::string refusal; // the platform's words on that refusal
    std::string failure; // the message of a database failure that ended it
    std::string detail; // the database's own words

    // The page's health line: "最近采样 14:30，12个宝贝中11个成功，未采到：880123（无销量）".
    std::string HealthText() const;
};

// Events of a refresh, called on the thread that runs it.
class CompetitorRefreshSink {
public:
    virtual ~CompetitorRefreshSink() = default;
    virtual void SampleStored(const CompetitorSampleEvent& sample) = 0;
    // A text for a message box.
    virtual void Message(const std::string& text) = 0;
    virtual void RefreshFinished(const RefreshSummary&) { }
};

// Events of a look-up of goods ids, called on the worker.
class CompetitorLookupSink {
public:
    virtual ~CompetitorLookupSink() = default;
    // One row per goods id, in the order asked.
    virtual void RowLookedUp(CompetitorRow row) = 0;
    virtual void LookupFinished() { }
};

// What a grid action did, and what the page has to do next.
struct MonitorOutcome {
    bool ok = true;
    std::string message; // to show; "" when none
    bool start_refresh = false; // a goods item was marked: start a refresh
    std::string detail; // a failure in the system's own words
};

// The goods-id box after the query's clean-up, and the ids to look up.
struct CompetitorQuery {
    std::string text; // repeated and blank lines removed, CR LF between lines
    std::vector<std::string> ids; // in order
    std::string message; // "请填写宝贝id" when there is nothing to look up
};

class CompetitorMonitor {
public:
    using Clock = std::function<DateTime()>;

    static constexpr const char* kEmptyQueryMessage = "请填写宝贝id";
    static constexpr const char* kEmptyGridMessage = "请先添加监控宝贝";
    static constexpr const char* kDatabaseFailedMessage = "链接数据库失败 请重新打开软件";
    static constexpr const char* kRefreshOpenFailedMessage = "打开数据库失败,请关闭再开。";
    static constexpr const char* kRefreshWriteFailedMessage = "写入数据库失败，请关闭再开。";
    static constexpr const char* kDeleteOpenFailedMessage = "打开数据库失败";
    static constexpr const char* kDeleteFailedMessage = "删除监控记录失败";
    static constexpr const char* kGoodsFileFailedMessage = "保存监控宝贝id失败";
    static constexpr const char* kBadGoodsIdMessage = "宝贝id只能是数字";
    static constexpr const char* kNoSelectionMessage = "请先选择";
    static constexpr const char* kNoRecordSelectionMessage = "请先单击选择";
    static constexpr const char* kDeleteQuestion = "请确定是否要删除？删除后将无法恢复监控记录！";
    static constexpr const char* kMarkedText = "√";
    static constexpr const char* kRecordLinkText = "查看记录";
    static constexpr int kDefaultIntervalMinutes = 30;
    static constexpr const char* kResumedMessage = "已继续上次的监控：";

    // "平台要求验证，下次检查 15:30": the page's line while the monitor backs off.
    static std::string RefusedText(const std::string& nextCheck) { return kRefusedNotePrefix + nextCheck; }
    // The local clock time (hh:mm) `wait` from now.
    static std::string ClockTextAfter(std::chrono::milliseconds wait);

    struct Paths {
        std::filesystem::path database; // "data.db"
        std::filesystem::path goods_file; // "idjl"
        // Both under the data folder of the current directory (or the --data-dir folder).
        static Paths Default();
    };

    explicit CompetitorMonitor(Paths paths = Paths::Default(), Clock clock = LocalNow);
    ~CompetitorMonitor();
    CompetitorMonitor(const CompetitorMonitor&) = delete;
    CompetitorMonitor& operator=(const CompetitorMonitor&) = delete;

    const Paths& paths() const { return m_paths; }

    // Creates the database and its table when missing. On failure: "链接数据库失败 请重新打开软件".
    MonitorOutcome EnsureDatabase();

    // The query button's clean-up of the goods-id box (lines split at CR LF or LF, trimmed).
    static CompetitorQuery PrepareQuery(std::string_view text);
    // Looks one goods id up (any thread); a line that is no goods id gives a row with empty fields unsent.
    CompetitorRow LookupGoods(const std::string& goods_id, std::stop_token stop = {}) const;

    // Looks the ids up in order on a worker. False (nothing started) while a look-up runs.
    bool StartLookup(std::vector<std::string> ids, std::shared_ptr<CompetitorLookupSink> sink);
    bool IsLookingUp() const { return m_lookupJob.Running(); }

    // ---- the grid (UI thread) ----
    const std::vector<CompetitorRow>& Rows() const { return m_rows; }
    // row_count: rows in use.
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    // Appends a looked-up row (unmarked); returns its index from 0. The grid grows as needed.
    int AddGoodsRow(CompetitorRow row);
    // A click on "是否监控" of a row: marks it (adding its id to "idjl" and asking for a refresh) or unmarks
    // it ("idjl" keeps the id).
    MonitorOutcome ToggleMonitor(int row);
    // Marks every unmarked row with a goods id.
    MonitorOutcome MonitorAll();
    // The ids of "idjl" in file order ("监控历史" looks them up).
    std::vector<std::string> HistoryIds() const;
    // "查看记录" of a row: it becomes CurrentRecordGoods. False for a row without a goods id.
    bool OpenRecords(int row);
    const std::string& CurrentRecordGoods() const { return m_currentRecordGoods; }
    // "删除监控记录" after the merchant agreed: the goods item's samples, its id in "idjl", then the row.
    MonitorOutcome DeleteRecords(int row);
    // "删除当前行": the rows below move up.
    MonitorOutcome DeleteRow(int row);
    // "清空": every row goes and the refresh timer stops.
    void ClearGrid();
    // Goods ids of the marked rows, in row order.
    std::vector<std::string> MarkedIds() const;

    // The samples of the goods item and its id in "idjl" (the database must exist; "idjl" is untouched when
    // the database cannot be opened).
    MonitorOutcome DeleteGoodsRecords(const std::string& goods_id);
    // Adds the id to "idjl" once; false for ids that are not all digits or a failed write.
    bool RememberGoods(const std::string& goods_id, std::string* error = nullptr);

    // ---- sampling ----
    // Starts a refresh over the marked ids on a worker. False while one runs (the start is ignored).
    bool StartRefresh(std::shared_ptr<CompetitorRefreshSink> sink);
    bool IsRefreshing() const { return m_refreshBusy.IsBusy(); }
    // Waits for a refresh and a look-up started here (tests, shutdown).
    void WaitForWork();
    // One refresh on the calling thread over `ids`, in order. Not run (ran = false) while another runs.
    RefreshSummary RefreshSales(
        const std::vector<std::string>& ids, CompetitorRefreshSink& sink, std::stop_token stop = {});

    // The refresh timer: its period in milliseconds, 0 when stopped.
    std::int64_t RefreshPeriodMs() const { return m_periodMs; }
    // The interval box changed: the period follows at once (text that is no positive number stops it).
    void SetIntervalText(std::string_view text);
    // The period as it was at the last exit (resuming): held below what a timer can take; 0 stops.
    void SetRefreshPeriodMs(std::int64_t period) { m_periodMs = std::clamp<std::int64_t>(period, 0, kLongestPeriodMs); }
    // Query and "监控历史": a stopped timer gets its period from the interval box.
    void ArmRefreshTimer(std::string_view intervalText);
    // Minutes of the interval box as a period: minutes x 60000, decimals allowed ("1.5" gives 90000) and
    // rounded to whole milliseconds, held below what a timer can take; 0 for text that is no positive number
    // (or rounds to 0 ms).
    static std::int64_t PeriodFromInterval(std::string_view text);
    static constexpr std::int64_t kLongestPeriodMs = 2'147'460'000; // 35791 minutes, within a 32-bit timer

    // A tick of the refresh timer.
    bool OnRefreshTick(std::shared_ptr<CompetitorRefreshSink> sink) { return StartRefresh(std::move(sink)); }
    // The once-a-second check: on the first tick of a new date a refresh starts (once per date; a tick that
    // finds a refresh running tries again on the next tick). True when it started one.
    bool OnClockTick(std::shared_ptr<CompetitorRefreshSink> sink);

private:
    RefreshSummary RunRefresh(const std::vector<std::string>& ids, CompetitorRefreshSink& sink, std::stop_token stop);
    bool Mark(CompetitorRow& row, std::string& warning);
    // A goods item's records were deleted: a refresh running now stores nothing for it.
    void Dropped(const std::string& goods_id);
    void ForgetDropped(); // a refresh begins: only goods dropped from now on count

    Paths m_paths;
    Clock m_clock;
    std::vector<CompetitorRow> m_rows;
    std::string m_currentRecordGoods;
    std::int64_t m_periodMs = 0;
    DateTime m_lastTickDate;
    bool m_midnightPending = false;
    BusyFlag m_refreshBusy; // refresh_running
    std::mutex m_droppedMutex; // guards m_dropped and the refresh's write of its samples
    std::unordered_set<std::string> m_dropped; // goods ids whose records were deleted since the refresh began
    Job m_lookupJob;
    Job m_refreshJob; // last: stopped and joined first
};

} // namespace shangque
