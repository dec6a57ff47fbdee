/*
 * Registers every tool's endpoints on the given simulator by calling each Register...Routes
 * function exactly once, in a fixed order. Each call adds routes to the same PlatformSim, so a new
 * tool needs only one more line here.
 */
#include "SimRoutes.h"

#include "PlatformSim.h"

namespace shangque {

void RegisterAllRoutes(PlatformSim& sim)
{
    RegisterWebRoutes(sim);
    RegisterSuggestRoutes(sim);
    RegisterMerchantRoutes(sim);
    RegisterSearchRoutes(sim);
    RegisterGoodsRoutes(sim);
    RegisterCategoryRoutes(sim);
    RegisterActivityRoutes(sim);
    RegisterShopRoutes(sim);
    RegisterGroupOrderRoutes(sim);
    RegisterAfterSalesRoutes(sim);
    RegisterHotWordRoutes(sim);
    RegisterPlanTableRoutes(sim);
    RegisterOrderRoutes(sim);
    RegisterParcelRoutes(sim);
    RegisterShopDataRoutes(sim);
    RegisterPromotionRoutes(sim);
    RegisterRobotRoutes(sim);
}

} // namespace shangque
