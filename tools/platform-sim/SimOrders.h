#pragma once
// The merchant backend's pending orders in the simulator:
//   POST /mars/shop/orderList     {"pageNumber":n,"pageSize":50,...}: "totalItemNum" and the page's orders
//   POST /mars/shop/orderDetail   {"orderSn":"..."}: one order's detail, error code 1000000
// Both need a session cookie the merchant routes issued; otherwise they answer error code 40001 (no
// "totalItemNum"). The shop has 120 pending orders unless a test sets another count. Fixed shapes:
//   order 1   receiver "张 三" in 北京, street "1号,2楼"
//   order 2   listed twice on its page; its times are sent in milliseconds
//   order 4   an empty buyer mobile (the detail does not have the usual shape)
// A failing order (error code 54001) can be set by its index. Demo runs choose the order count with
//   GET /__sim/orders?count=N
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
    void Reset();

    // The order number of order `index` (from 1).
    static std::string OrderSn(int index);

private:
    mutable std::mutex m_mutex;
    int m_count = 120;
    int m_failing = 0;
};

void RegisterOrderRoutes(PlatformSim& sim);

} // namespace shangque
