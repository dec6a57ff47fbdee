#pragma once
// The shop's daily goods traffic in the simulator:
//   POST /saturn/goods/traffic/days/detail   {"pageSize":100,"pageNo":"1","orderBy":"goods_pv",...}
// Needs a session cookie the merchant routes issued, otherwise "success":false with error code 40001.
// The shop has 120 goods items unless a test sets another count; the answer lists up to pageSize of them,
// most page views first, with rates such as 0.0525, 0.07, 0.29 and 0 (goods names in \u escapes).
// The statistics date is "2026-12-12" unless a test (or GET /__sim/shopdata?date=YYYY-MM-DD) sets another;
// each date gives the goods other visitor counts.
#include <mutex>
#include <string>

namespace shangque {

class PlatformSim;

class SimShopData {
public:
    static SimShopData& Of(PlatformSim& sim);
    void SetGoodsCount(int count);
    int GoodsCount() const;
    void SetStatDate(const std::string& date);
    std::string StatDate() const;
    void Reset();

private:
    mutable std::mutex m_mutex;
    int m_count = 120;
    std::string m_date = "2026-12-12";
};

void RegisterShopDataRoutes(PlatformSim& sim);

} // namespace shangque
