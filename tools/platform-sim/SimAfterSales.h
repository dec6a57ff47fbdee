#pragma once
// The after-sales list of the merchant backend in the simulator:
//   POST /mercury/afterSales/list   JSON {mallId, beginTime, endTime, statusList, offset, pageSize}; needs a
//                                   merchant session (PASS_ID), else errorMsg/error_msg "会话已过期" (40001)
// Applications are numbered from the newest (k = 0) and dated back from the moment the routes were
// registered: application k was made 600 + 3000·k seconds before it. Only those between beginTime and
// endTime are answered (so a request whose "now" lags behind misses the newest), "total" counts them.
// Even k carry recreatedTime in milliseconds, odd k in seconds; application 7 has no "userPhone".
// How many applications a shop has: kMallId 120, kMall49 49, kMall50 50, any other shop 3.
// Demo runs add applications made now to every shop: /__sim/aftersales?add=N (order numbers
// "201212-" + shop + "9" + five digits, newest first in the list).
#include <string>

namespace shangque {

class PlatformSim;

namespace sim_after_sales {
inline constexpr const char* kMallId = "445566"; // the simulator's default merchant shop
inline constexpr const char* kMall49 = "445049";
inline constexpr const char* kMall50 = "445050";
inline constexpr int kMallRecords = 120;
inline constexpr int kMissingPhoneIndex = 7;
} // namespace sim_after_sales

// Number of applications of a shop, and the order number of application k.
int SimAfterSalesCount(const std::string& mall_id);
std::string SimAfterSalesOrderSn(const std::string& mall_id, int k);

void RegisterAfterSalesRoutes(PlatformSim& sim);

} // namespace shangque
