#pragma once
// The orders of the logged-in shop that wait for shipment (the tab "订单管理 一键空包" and `pending-orders`):
// the order list of the last 30 days page by page (50 a page), then one detail request per order number,
// each giving a row with payment time, goods, amount, SKU, the receiver line and the coupon.
//
//   PendingOrders orders(session);                    // the merchant login whose cookie text is sent
//   PendingOrdersSummary done = orders.FetchPendingOrders(input, sink, stop);   // on a worker
//   done.completed ? "完成，共 N 单" : "获取失败。" / "请先登录" (told through the sink)
//
// Rows reach the sink as each detail arrives. A list page or a detail that did not arrive, or arrived
// without its success marks, ends the run with "获取失败。" and what was wrong: the rows so far stay, and
// the run is never reported as complete. A list page is understood when it is a JSON document with a
// numeric "totalItemNum"; its order numbers are the "order_sn" members of its elements. A page that
// should hold orders but gives no readable order number fails the run; paging ends at the first page
// that brings no new order number, and the closing message says when fewer orders were read than the
// platform counts ("平台显示 N 单，读到 M 单"). A detail that succeeds but cannot be read gives a row
// whose cells read "查询失败". Receivers' names, phones and addresses only ever go to the sink.
#include "backend/PendingOrderRow.h"

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace shangque {

class PlatformSession;

struct PendingOrdersInput {
    // Tested before every list page (the page's login label); empty: the session's own state.
    std::function<bool()> logged_in;
    // Details requested at once (1: one after another, as the tab does).
    int detail_parallelism = 1;
    // "Now" in true Unix seconds; 0: the system clock.
    std::int64_t now_unix = 0;
};

struct PendingOrdersSummary {
    bool completed = false;     // the run went through every page and every detail
    bool not_logged_in = false; // "请先登录"
    int rows = 0;
    int orders = 0;             // distinct order numbers listed
    long long total = 0;        // the platform's count ("totalItemNum" of the first page)
    int unreadable = 0;         // orders whose detail succeeded but could not be read ("查询失败" rows)

    // Everything the platform announced was read: no shortfall, no unreadable detail.
    bool Whole() const { return completed && orders >= total && unreadable == 0; }
};

// Events of a fetch, called on the thread that runs it.
class PendingOrdersSink {
public:
    virtual ~PendingOrdersSink() = default;
    // The list is emptied at the start of a fetch.
    virtual void ListCleared() {}
    // One row, in order; row.number counts from 1 over the run.
    virtual void RowAdded(const PendingOrderRow& row) = 0;
    // A text for a message box ("请先登录", "获取失败。", "完成，共 N 单").
    virtual void Message(const std::string& text) = 0;
    // The run ended (also after a failure); not called when it was stopped.
    virtual void Finished(const PendingOrdersSummary& /*summary*/) {}
};

// One list page as read.
struct OrderListPage {
    bool ok = false;     // a JSON document with a numeric "totalItemNum"
    long long total = 0;
    int elements = 0;    // the orders listed on the page (objects of its lists), readable or not
    std::vector<std::string> order_sns; // in the answer's order, repeats included
    std::string failure; // why it is not ok, for the message
};

// One detail answer as read.
struct OrderDetailRead {
    std::string error_code;                // "" when missing
    bool ok = false;                       // error code 1000000
    bool readable = true;                  // the detail's fields were found (else one "查询失败" row)
    std::vector<PendingOrderRow> rows;     // numbers left 0
    std::string failure;                   // why it is not ok, for the message
};

class PendingOrders {
public:
    static constexpr const char* kNotLoggedInMessage = "请先登录";
    static constexpr const char* kFailedMessage = "获取失败。";
    static constexpr int kPageSize = 50;
    static constexpr std::int64_t kWindowSeconds = 2592000; // 30 days
    static constexpr const char* kSuccessCode = "1000000";
    // The cells of an order whose detail could not be read.
    static constexpr const char* kUnreadableCell = "查询失败";

    explicit PendingOrders(PlatformSession& session);

    PendingOrdersSummary FetchPendingOrders(const PendingOrdersInput& input, PendingOrdersSink& sink,
                                            std::stop_token stop = {});

    // "完成，共 N 单", with the shortfall against the platform's count and the unreadable details when
    // there are any: "完成，共 2 单（平台显示 3 单，读到 2 单）".
    static std::string DoneMessage(int rows);
    static std::string DoneMessage(const PendingOrdersSummary& summary);
    // "获取失败。" followed by what was wrong.
    static std::string FailedMessage(const std::string& reason);
    // The list page request's body.
    static std::string OrderListBody(std::int64_t start, std::int64_t end, int page);
    static std::string OrderDetailBody(const std::string& order_sn);
    static OrderListPage ParseOrderListPage(std::string_view text, int httpStatus = 200);
    // Pages requested for a total: total / 50 with the fraction dropped, plus one.
    static int PageCountFor(long long total);
    // Reads a detail answer. An answer with the success code but without the detail's fields gives one
    // row holding `order_sn` and "查询失败" in its other cells (not readable).
    static OrderDetailRead ParseOrderDetail(std::string_view text, const std::string& order_sn,
                                            int httpStatus = 200);
    // Repeats removed, first occurrence kept.
    static std::vector<std::string> DistinctOrderNumbers(const std::vector<std::string>& order_sns);

    // The receiver line: name,mobile,province city district address,order number.
    static std::string ReceiverLine(const std::string& name, const std::string& mobile, const std::string& province,
                                    const std::string& city, const std::string& district, const std::string& address,
                                    const std::string& order_sn);
    // "浙江" -> "浙江省", "北京" -> "北京市" (also 上海, 天津, 重庆).
    static std::string ProvinceText(const std::string& province_name);
    // A platform time (seconds, or milliseconds above 9999999999) as China time; "" for text that is no number.
    static std::string PlatformTimeText(std::string_view digits);
    // Hundredths of a yuan as yuan ("1990" -> "19.9"); "" for text that is no number.
    static std::string YuanText(std::string_view cents);
    // The goods page on the mobile web host ("打开连接").
    static std::string GoodsPageUrl(const std::string& goods_id);

private:
    struct DetailFetch {
        bool arrived = false;
        OrderDetailRead read;
    };
    OrderListPage FetchListPage(std::int64_t start, std::int64_t end, int page, std::stop_token stop);
    DetailFetch FetchDetail(const std::string& order_sn, std::stop_token stop);
    // False when no answer arrived at all (`text` then holds why); an answer with an error status is
    // handed back with its status.
    bool PostJson(const std::string& url, const std::string& headerLine, const std::string& body, std::string& text,
                  int& status, std::stop_token stop);

    PlatformSession& m_session;
};

} // namespace shangque
