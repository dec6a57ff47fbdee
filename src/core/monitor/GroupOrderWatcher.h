#pragma once
// Watches one shop for open group orders (the tab "开团提醒", the CLI "group-orders"). Every cycle lists the
// shop's goods, asks for each goods item's open group orders and reports each group order once per cycle
// as a row, with the buyer's open order in the logged-in shop (spec and order number) and the hours left.
// The first new group order of a goods item carries the star (and the page's alert sound).
//
//   GroupOrderWatcher watcher(session);
//   auto start = watcher.Start({"200100", "5"}, sink);   // checks, fixes the shop, runs the first cycle
//   if (!start.ok) ShowMessage(start.message);
//   timer.setInterval(start.period_ms);                    // each tick: watcher.Tick() (skipped while a
//   ...                                                    // cycle runs)
//   watcher.Stop();                                        // the cycle in flight ends; no row follows
//   watcher.RunCycle("200100", sink, stop);                // one cycle on the calling thread (CLI, bench)
//
// Events come through a GroupOrderSink on the thread that runs the cycle: one RowAdded per new group order
// and one CycleFinished per cycle (not for a cycle stopped from outside), which is what alerting hooks use.
#include "jobs/Job.h"
#include "monitor/GroupOrderAnswer.h"
#include "monitor/ShopGoods.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <unordered_set>
#include <vector>

namespace shangque {

class PlatformSession;

// One row of the list, in column order.
struct GroupOrderRow {
    int ordinal = 0; // "人数": 1, 2, ... among the goods item's new group orders of this cycle
    std::string goods_id; // "宝贝id"
    std::string nickname; // "用户昵称"
    std::string spec; // "sku" (or "请登录拼多多" / "查询失败")
    std::string order_sn; // "订单号" (or "请登录拼多多" / "查询失败")
    std::string hours_left; // "剩余时间(小时)"
    std::string group_order_id; // "开团单号"
    bool star = false; // the goods item's first new group order: star picture and alert sound
    std::string uid; // the buyer, for the merchant's own use; not a column
    std::string join_link; // "复制参团链接" of the row, for alerts; not a column

    std::vector<std::string> Cells() const;
};

// How a cycle went.
struct GroupOrderCycleSummary {
    bool listed = false; // the shop's goods were listed
    bool rejected = false; // the platform rejected the shop id: watching stops
    bool completed = false; // every goods item was asked (failed goods included)
    bool refused = false; // the platform asked for verification or fewer requests: the cycle ended there
    bool more_goods = false; // the shop has more goods than the listing gives (only the first 500 are watched)
    int goods = 0; // goods ids listed
    int rows = 0; // rows reported
    int requests = 0; // group-order requests sent
    std::vector<std::string> failed_goods; // goods whose group orders could not be read
    std::string error; // why the listing failed or was rejected, or the platform's refusal
};

class GroupOrderSink {
public:
    virtual ~GroupOrderSink() = default;
    // A cycle starts: the list is emptied.
    virtual void CycleStarted(const std::string& shop_id) { }
    // A new group order (one event per row, in list order).
    virtual void RowAdded(const GroupOrderRow& row) = 0;
    // A goods item's group orders could not be read (the cycle goes on).
    virtual void GoodsFailed(const std::string& goods_id, const std::string& reason) { }
    // The cycle ended (not called for a cycle stopped from outside).
    virtual void CycleFinished(const GroupOrderCycleSummary& summary) { }
};

struct GroupOrderWatchInput {
    std::string shop_id; // the combo's text
    std::string interval; // the interval box's text, minutes
};

struct GroupOrderStart {
    bool ok = false;
    std::string message; // why it did not start
    std::string shop_id; // the watched shop (trimmed)
    int period_ms = 0; // the timer period
};

struct ShopName {
    bool ok = false;
    std::string name;
    std::string error;
};

struct MainPicture {
    bool ok = false;
    std::string bytes; // the picture file
    std::string error;
};

class GroupOrderWatcher {
public:
    static constexpr const char* kIntervalMessage = "提醒间隔不要小于3分钟\r\n如果要立刻刷新请停止再按开始";
    static constexpr const char* kMissingShopMessage = "店铺id未填写";
    static constexpr const char* kRejectedMessage = kShopRejectedMessage;
    static constexpr const char* kLoginFirstMessage = "请先登录拼多多，或取消勾选“同时监控新退款→限登录的店铺”";
    static constexpr const char* kNoteText = "提示：sku、订单号需登录对应的店铺，才会显示";
    static constexpr const char* kOnlyFirstGoodsMessage = "只显示前500个宝贝";
    static constexpr const char* kAcceptLine
        = "Accept:text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,image/apng,*/*;q=0.8";
    static constexpr double kMinimumMinutes = 3;
    static constexpr int kMaxRequestsPerGoods = 20;
    static constexpr int kPauseMs = 100;

    // The column captions of the list, in order.
    static const std::vector<std::string>& Captions();

    // `session` gives the cookie text of the buyer-order requests (and takes the renewed text back).
    explicit GroupOrderWatcher(std::shared_ptr<PlatformSession> session);
    ~GroupOrderWatcher();
    GroupOrderWatcher(const GroupOrderWatcher&) = delete;
    GroupOrderWatcher& operator=(const GroupOrderWatcher&) = delete;

    // The clock of "now" in Unix seconds (tests); the system clock by default.
    void SetClock(std::function<long long()> now);
    // The pause after each group-order request (100 ms; measurements compare with none).
    void SetPause(std::chrono::milliseconds pause) { m_pause = pause; }

    // The interval text as a timer period; refused (message) below 3 minutes.
    static GroupOrderStart CheckInterval(const std::string& text);
    // The shop id text: trimmed; "店铺id未填写" when empty, "店铺ID填写错误" when not all digits.
    static GroupOrderStart CheckShopId(const std::string& text);

    // "开始监控": checks, fixes the watched shop and runs the first cycle on a worker.
    GroupOrderStart Start(const GroupOrderWatchInput& input, std::shared_ptr<GroupOrderSink> sink);
    // A timer tick: starts a cycle unless one is running or watching stopped. True when it started one.
    bool Tick();
    // "停止监控": the running cycle is stopped; no row follows.
    void Stop();
    bool Watching() const;
    bool CycleRunning() const;
    // The shop fixed at Start ("" when not watching); "复制参团链接" uses it.
    std::string WatchedShop() const;
    // Waits for the running cycle (tests, shutdown).
    void Wait();

    // One whole cycle over the shop on the calling thread.
    GroupOrderCycleSummary RunCycle(const std::string& shop_id, GroupOrderSink& sink, std::stop_token stop = {});

    // The shop's goods listing (one request, at most 500 ids).
    static ShopGoodsListing ListShopGoods(const std::string& shop_id, std::stop_token stop = {});
    // The shop's name for "当前店铺：".
    static ShopName FetchShopName(const std::string& shop_id, std::stop_token stop = {});
    // The goods item's main picture (goods page, then the picture; http/https only, at most 8 MiB).
    static MainPicture FetchMainPicture(const std::string& goods_id, std::stop_token stop = {});

    // "打开连接" and "复制参团链接".
    static std::string GoodsPageUrl(const std::string& goods_id);
    static std::string JoinGroupUrl(const std::string& group_order_id, const std::string& shop_id);

private:
    // Asks one goods item's group orders until done; false when stopped or refused (summary.refused).
    bool WatchGoods(const std::string& shop_id, const std::string& goods_id, GroupOrderSink& sink,
        std::stop_token stop, std::unordered_set<std::string>& seen, GroupOrderCycleSummary& summary);
    BuyerOrder FetchBuyerOrder(const std::string& uid, std::stop_token stop);
    long long Now() const;
    void StartCycle();

    std::shared_ptr<PlatformSession> m_session;
    std::function<long long()> m_now;
    std::chrono::milliseconds m_pause { kPauseMs };
    Job m_job;
    mutable std::mutex m_mutex; // guards the watch state below
    bool m_watching = false;
    std::string m_shopId;
    std::shared_ptr<GroupOrderSink> m_sink;
};

} // namespace shangque
