#pragma once
// Watches the logged-in shop's after-sales list for new refund applications (the tab "新退款提醒", the CLI
// "refunds"). A pass reads the applications of the last 30 days page by page (50 a page) and reports each
// application whose order number is not yet known; the list the page shows is the watcher's memory, so
// "清空" (Clear) makes the next pass report everything again.
//
//   AfterSalesWatcher watcher(session);
//   auto start = watcher.Start(sink);            // "请先登录拼多多" without a shop; else a pass on a worker
//   timer.start(AfterSalesWatcher::kPeriodMs);   // each tick: watcher.Tick() (skipped while a pass runs)
//   watcher.Stop();                              // no more passes; a running pass finishes
//   watcher.Poll(sink, stop);                    // one pass on the calling thread (CLI)
//
// Events come through an AfterSalesSink on the thread that runs the pass: one RowAdded per new application
// and one PassFinished per pass, which is what alerting hooks use.
#include "jobs/Job.h"
#include "monitor/AfterSalesAnswer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace shangque {

class PlatformSession;

// One row of the list, in column order.
struct RefundRow {
    int number = 0; // "序号": the row's number among the rows reported since the last Clear
    std::string applied_time; // "申请时间"
    std::string user_name; // "收件人"
    std::string user_phone; // "收件人电话"
    std::string goods_id; // "宝贝id"
    std::string order_sn; // "订单号"
    std::string amount; // "退款金额", yuan
    std::uint64_t generation = 0; // the watcher's Generation() when the row was taken; "清空" starts a new one

    std::vector<std::string> Cells() const;
};

struct AfterSalesPassSummary {
    bool completed = false; // every page was read
    bool error_answer = false; // the backend answered with an error: watching stopped
    bool failed = false; // a page did not arrive or could not be read (watching goes on)
    bool refused = false; // failed because the platform asked for verification or fewer requests
    bool capped = false; // the pass stopped at the page cap (kMaxPages) with more pages left
    std::string message; // what to show when not completed
    int pages = 0; // pages read
    int rows = 0; // rows reported
};

class AfterSalesSink {
public:
    virtual ~AfterSalesSink() = default;
    // A new application (one event per row, in list order).
    virtual void RowAdded(const RefundRow& row) = 0;
    // The pass ended.
    virtual void PassFinished(const AfterSalesPassSummary& summary) { }
};

class AfterSalesWatcher {
public:
    static constexpr const char* kNotLoggedInMessage = "请先登录拼多多";
    static constexpr const char* kErrorPrefix = "退款监控错误：";
    static constexpr const char* kFailedPrefix = "退款查询失败：";
    static constexpr int kPeriodMs = 120000;
    static constexpr int kPageSize = 50;
    static constexpr long long kWindowSeconds = 2592000; // 30 days
    static constexpr int kPauseMs = 10;
    static constexpr int kMaxPages = 200; // 10,000 applications: a wrong total cannot page on for ever

    static const std::vector<std::string>& Captions();

    explicit AfterSalesWatcher(std::shared_ptr<PlatformSession> session);
    ~AfterSalesWatcher();
    AfterSalesWatcher(const AfterSalesWatcher&) = delete;
    AfterSalesWatcher& operator=(const AfterSalesWatcher&) = delete;

    // The clock of "now" in Unix seconds (tests); the system clock by default.
    void SetClock(std::function<long long()> now);

    struct StartResult {
        bool ok = false;
        std::string message;
    };
    // Starts watching: refused with "请先登录拼多多" when the session has no all-digit shop id; otherwise a
    // pass starts on a worker (unless one is still running, which then counts as the first).
    StartResult Start(std::shared_ptr<AfterSalesSink> sink);
    // A timer tick: a pass unless one runs or watching stopped. True when it started one.
    bool Tick();
    // No more passes; a running pass finishes.
    void Stop();
    bool Watching() const;
    bool PassRunning() const;
    void Wait();
    // "清空": every order number is new again, and a new generation begins: rows taken before it (still
    // on their way to the page) carry the old one and are to be dropped.
    void Clear();
    std::uint64_t Generation() const;

    // One pass on the calling thread.
    AfterSalesPassSummary Poll(AfterSalesSink& sink, std::stop_token stop = {});

    // The rows of a page's new applications: an application is new when its order number was not known
    // when the page arrived (so one that occurs twice on a page is reported twice). They become known.
    std::vector<RefundRow> TakeNew(const std::vector<RefundRecord>& records);

    // The request body of a page (from 1), "now" in Unix seconds.
    static std::string RequestBody(const std::string& mall_id, long long now, int page);
    // "打开链接".
    static std::string GoodsPageUrl(const std::string& goods_id);

private:
    long long Now() const;
    void StartPass();

    std::shared_ptr<PlatformSession> m_session;
    std::function<long long()> m_now;
    Job m_job;
    mutable std::mutex m_mutex; // guards the state below
    bool m_watching = false;
    std::shared_ptr<AfterSalesSink> m_sink;
    std::set<std::string> m_known;
    int m_rows = 0;
    std::uint64_t m_generation = 1;
};

} // namespace shangque
