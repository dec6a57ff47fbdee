#pragma once
// Raises the daily limit of every promotion plan (search and scene) to its spend so far today plus a
// fixed amount, on a timer, so that no plan reaches its limit and stops (the limit-raising window, the
// CLI `raise-limits`). One pass reads its own snapshot of both plan tables and writes from it; a failed
// read ends the pass before any write. The timed loop runs on a Job: one pass at a time, the interval
// waits between them, and Stop() ends the wait at once (a write already sent is answered first).
//
//   LimitRaiser raiser(session);
//   raiser.UpdateInput({"50", "300", true, true});      // from the window's boxes, whenever they change
//   auto start = raiser.Start(sink);                    // checks the boxes, then loops on a worker
//   raiser.Stop();                                      // ends the wait at once; LoopEnded follows
//   RaisePass pass = raiser.RaiseLimitsOnce(input, sink, stop);   // one pass on the calling thread (CLI)
//
// Money: the amount is typed yuan read as exact decimal text into thousandths; a plan whose spend is not
// a whole number is skipped and reported, never written; no new limit is below 100 yuan.
#include "backend/PlanTable.h"
#include "jobs/Job.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace shangque {

class PlatformSession;

// The window's boxes as typed.
struct RaiseInput {
    RaiseInput(std::string amount = {}, std::string interval = {}, bool searchPlans = false, bool scenePlans = false,
        std::string ceiling = {}, bool neverLower = false)
        : amount_text(std::move(amount))
        , interval_text(std::move(interval))
        , search(searchPlans)
        , scene(scenePlans)
        , ceiling_text(std::move(ceiling))
        , never_lower(neverLower)
    {
    }

    std::string amount_text; // "限额：在实时消耗上加价(元)："
    std::string interval_text; // "间隔多久加一次(秒)："
    bool search = false; // "搜索推广"
    bool scene = false; // "场景推广"
    std::string ceiling_text; // "最高限额" (yuan): no limit is set above it; "" for none
    bool never_lower = false; // "只加不减": a limit the merchant set higher is kept
};

// The boxes read: either a message that refuses them, or the amount and interval to use.
struct RaiseSettings {
    std::string message; // "" when the input is usable
    std::int64_t amount = 0; // thousandths of a yuan
    int interval_seconds = 0; // 0 when the interval is not usable (a run keeps its last one)
    std::optional<std::int64_t> ceiling; // thousandths
};

// What became of one plan in a pass.
struct PlanLimitResult {
    enum class Status { Written, Refused, Failed, Skipped, DryRun, Kept };
    PlanKind kind = PlanKind::Search;
    std::string plan_id;
    std::string name;
    std::string spend_yuan; // "" when the spend could not be read
    std::string old_limit_yuan;
    std::string new_limit_yuan; // "" for a skipped plan
    Status status = Status::Written;
    std::string result; // "修改成功", "未提交", "跳过：…", "保留：…", or the refusal's text
};

struct RaisePass {
    bool ok = false; // the pass read both tables and every write it made succeeded
    bool stopped = false; // ended by the stop token (writes after that point were not sent)
    bool retryable = false; // failed because no answer came (network, server error): worth another try
    bool shop_changed = false; // the session's shop is no longer the one the run was started for
    std::string message; // the failure to show ("搜索推广：…", a table's error text); "" when none
    std::vector<PlanLimitResult> plans;
    int skipped = 0;
    int written = 0;
};

// Events of a pass or a loop, called on the thread that runs it.
class LimitRaiserSink {
public:
    virtual ~LimitRaiserSink() = default;
    // Fresh tables of both kinds, read together (at the start of a pass, after its writes, on "刷新").
    virtual void TablesRead(const PlanTable& search, const PlanTable& scene) { }
    // One plan's outcome, in order.
    virtual void PlanDone(const PlanLimitResult& result) { }
    // A write that --dry-run shows instead of sending: the path and the body.
    virtual void WouldSend(const std::string& path, const std::string& body) { }
    // A pass began / ended (the window disables "刷新" in between).
    virtual void PassStarted() { }
    virtual void PassEnded(const RaisePass& pass) { }
    // A text for a message box.
    virtual void Message(const std::string& text) { }
    // A failed pass will be tried again after `wait`.
    virtual void Retrying(const std::string& failure, std::chrono::seconds wait) { }
    // The timed loop ended: failure is "" after "停止", else why the run stopped (for the alert); not
    // called for single passes.
    virtual void LoopEnded(const std::string& failure) { }
};

class LimitRaiser {
public:
    static constexpr const char* kTitle
        = "实现每个计划（搜索或场景）自动增加限额--避免达到上限额被停车、避免全天预算被提早消耗完、避免恶意点击。";
    static constexpr const char* kMissingInputMessage = "请填写时间和价格";
    static constexpr const char* kNoKindMessage = "请至少勾选一个推广类型";
    static constexpr const char* kIntervalTooShortMessage = "请时间不要小于3秒";
    static constexpr const char* kBadIntervalMessage = "请填写正确的间隔秒数";
    static constexpr const char* kBadAmountMessage = "请填写正确的限额";
    static constexpr const char* kBadCeilingMessage = "请填写正确的最高限额";
    static constexpr const char* kShopChangedMessage = "登录的店铺已变更，自动加价已停止";
    static constexpr const char* kAllSkippedMessage = "本轮所有计划都被跳过，没有修改任何限额";
    static constexpr const char* kKeptText = "保留：现有限额更高";
    static constexpr const char* kAtCeilingText = "保留：已达最高限额";
    static constexpr const char* kWrittenText = "修改成功";
    static constexpr const char* kDryRunText = "未提交";
    static constexpr const char* kSkippedText = "跳过：今日消耗读不出来";
    static constexpr const char* kBadIdText = "跳过：计划id有误";
    static constexpr const char* kFailedText = "查询失败";
    static constexpr int kMinimumInterval = 3;
    static constexpr std::int64_t kMinimumLimit = 100000; // 100 yuan
    static constexpr std::chrono::milliseconds kWritePause { 10 };
    // The waits before the two retries of a pass that got no answer.
    static constexpr std::array<std::chrono::seconds, 2> kRetryWaits { std::chrono::minutes(1),
        std::chrono::minutes(5) };

    explicit LimitRaiser(PlatformSession& session);
    ~LimitRaiser();
    LimitRaiser(const LimitRaiser&) = delete;
    LimitRaiser& operator=(const LimitRaiser&) = delete;

    // ---- rules ----
    // Reads the boxes as "开始" does: empty boxes, no kind, an interval below 3 and an amount that is not
    // exact yuan are refused, in that order.
    static RaiseSettings CheckInput(const RaiseInput& input);
    // What each pass checks again: the amount and the kinds (the interval is the loop's business).
    static RaiseSettings CheckPassInput(const RaiseInput& input);
    // amount + spend, never below the minimum; nullopt when it would overflow.
    static std::optional<std::int64_t> NewLimit(std::int64_t amount, std::int64_t spend);
    // The limit to write for a plan: NewLimit, never above the ceiling; nullopt (keep the plan's limit)
    // when never-lower is on and the plan's current limit is at least that high.
    static std::optional<std::int64_t> PlannedLimit(
        const RaiseSettings& settings, bool neverLower, std::int64_t spend, std::optional<std::int64_t> current);
    static std::string LimitPath(PlanKind kind);
    // {"planId":"<id>","maxCost":<limit>}: the id as a string, the limit a whole number of thousandths.
    static std::string LimitBody(const std::string& planId, std::int64_t limit);

    // ---- one pass (any thread) ----
    // Reads both tables, then writes the new limit of every plan of each ticked kind. With dryRun the
    // writes go to the sink's WouldSend instead. A refusal ends the pass (plans after it keep their limits).
    RaisePass RaiseLimitsOnce(
        const RaiseInput& input, LimitRaiserSink& sink, std::stop_token stop = {}, bool dryRun = false);
    // Reads both tables; the sink gets them, or a message when a read failed. True when both were read.
    bool RefreshPlanTables(LimitRaiserSink& sink, std::stop_token stop = {});

    // ---- the timed loop and the manual refresh (UI thread) ----
    // The boxes as they are now; the loop reads them at every pass (the window calls this on each edit).
    void UpdateInput(const RaiseInput& input);
    RaiseInput Input() const;

    enum class StartOutcome { Started, Refused, Busy };
    struct StartResult {
        StartOutcome outcome = StartOutcome::Refused;
        std::string message;
    };
    // Checks the boxes and starts the loop for the shop logged in now (the run stops when the session's
    // shop changes). Busy while a loop (also one that is ending) still runs, so two loops never exist.
    StartResult Start(std::shared_ptr<LimitRaiserSink> sink);
    // The waits before the two retries (kRetryWaits unless set here; tests shorten them).
    void SetRetryWaits(std::chrono::seconds first, std::chrono::seconds second) { m_retryWaits = { first, second }; }
    // Ends the loop: the wait ends at once, no write starts after this; LoopEnded follows.
    void Stop();
    bool LoopRunning() const { return m_loop.Running(); }
    // A manual refresh on a worker; refused (false) while a pass or another refresh runs.
    bool StartRefresh(std::shared_ptr<LimitRaiserSink> sink);
    bool PassRunning() const;
    // Waits for both workers (tests, shutdown).
    void Wait();

    // The pause between two writes (the benchmark may change it).
    void SetWritePause(std::chrono::milliseconds pause) { m_writePause = pause; }

private:
    void RunLoop(std::shared_ptr<LimitRaiserSink> sink, int interval, std::stop_token stop);
    bool WriteKind(const PlanTable& table, const RaiseSettings& settings, bool neverLower, const std::string& shop,
        LimitRaiserSink& sink, std::stop_token stop, bool dryRun, RaisePass& pass);

    PlatformSession& m_session;
    std::chrono::milliseconds m_writePause = kWritePause;
    mutable std::mutex m_mutex;
    RaiseInput m_input;
    std::string m_runShop; // the shop of the running loop (guarded by m_mutex)
    bool m_bound = false; // passes check m_runShop
    std::array<std::chrono::seconds, 2> m_retryWaits = kRetryWaits;
    std::atomic<bool> m_passRunning { false };
    Job m_loop;
    Job m_refresh;
};

} // namespace shangque
