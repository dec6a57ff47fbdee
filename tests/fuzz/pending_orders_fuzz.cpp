// Fuzz target: the pending-order list's reading of list pages and order details. A page is read only
// with its total, every order number has the digits-dash-digits shape, a successful detail always gives
// at least the row of its order, and the money and time cells are empty or well formed (or, for a detail
// that could not be read, say "查询失败").
#include "backend/PendingOrders.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool Shaped(const std::string& sn)
{
    const auto dash = sn.find('-');
    return dash != std::string::npos && dash > 0 && dash + 1 < sn.size()
        && sn.find_first_not_of("0123456789-") == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace shangque;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const OrderListPage page = PendingOrders::ParseOrderListPage(text);
    if (!page.ok && (!page.order_sns.empty() || page.total != 0))
        std::abort();
    for (const std::string& sn : page.order_sns)
        if (!Shaped(sn))
            std::abort();
    if (PendingOrders::PageCountFor(page.total) < 1)
        std::abort();
    const OrderDetailRead detail = PendingOrders::ParseOrderDetail(text, "1-2");
    if (detail.ok && detail.rows.empty())
        std::abort();
    if (!detail.ok && !detail.rows.empty())
        std::abort();
    for (const PendingOrderRow& row : detail.rows) {
        if (!detail.readable) { // one row, its cells saying the detail could not be read
            if (detail.rows.size() != 1 || row.amount != PendingOrders::kUnreadableCell || row.order_sn != "1-2")
                std::abort();
            continue;
        }
        if (!row.pay_time.empty() && row.pay_time.size() < 19)
            std::abort();
        if (row.amount.find_first_not_of("0123456789.") != std::string::npos)
            std::abort();
    }
    PendingOrders::YuanText(text.substr(0, 30));
    PendingOrders::PlatformTimeText(text.substr(0, 30));
    return 0;
}
