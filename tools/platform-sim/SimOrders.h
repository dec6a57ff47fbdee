#pragma once
// The merchant backend's pending orders in the simulator:
//   POST /mars/shop/orderList     {"pageNumber":n,"pageSize":50,...}: "totalItemNum" and the page's orders
//   POST /mars/shop/orderDetail   {"orderSn":"..."}: one order's detail, error code 1000000
// Both need a session cookie the merchant routes issued; otherwise they answer error code 40001 (no
// "totalItemNum"). The shop has 120 pending orders unless a test sets another count. Fixed shapes:
//   order 1   receiver "张 三" in 北京, street "1号,2楼"
//   order 2   listed twice on its page; its times are sent in milliseconds
//   order 4   an empty buyer mobile (the detail does not have the usual shape)
// A failing order (error code 54001) can be set by its index. The list can claim another total than the
// orders it has (a bogus count with empty pages after the last order) and name the order number under
// another member. Demo runs choose these with
//   GET /__sim/orders?count=N&total=T&member=orderSn
#include <mutex>
#include <string>

namespace shangque {

class PlatformSim;

class SimOrders {
public:
    static SimOrders& Of(PlatformSim& sim);

    void SetOrderCount(int count);
    int OrderCount() const;
    // The detail of order `index` (from 1) fails; 0: none.
    void SetFailingOrder(int index);
    int FailingOrder() const;
    // The "totalItemNum" the list claims; negative: the real count.
    void SetReportedTotal(long long total);
    // The member that carries an order number in the list ("order_sn").
    void SetOrderSnMember(const std::string& name);
    long long ReportedTotal() const;
    std::string OrderSnMember() const;
    void Reset();

    // The order number of order `index` (from 1).
    static std::string OrderSn(int index);

private:
    mutable std::mutex m_mutex;
    int m_count = 120;
    int m_failing = 0;
    long long m_reported = -1;
    std::string m_member = "order_sn";
};

void RegisterOrderRoutes(PlatformSim& sim);

} // namespace shangque
