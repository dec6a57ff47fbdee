#pragma once
// The registration list of the simulator: every tool's endpoints live in a file of their own
// (SimWeb.cpp, SimSearch.cpp, ...) with one Register...Routes function declared here and called from
// RegisterAllRoutes in SimRoutes.cpp. To add a tool: write SimTool.cpp, declare its function below,
// add one line to RegisterAllRoutes.
namespace shangque {

class PlatformSim;

void RegisterAllRoutes(PlatformSim& sim);

// Web plumbing used by the request tests and the start page: /__echo, /__redirect, /__cookies,
// /__status and the announcement file.
void RegisterWebRoutes(PlatformSim& sim);

// Search-box suggestions: /search_suggest (SimSuggest.cpp).
void RegisterSuggestRoutes(PlatformSim& sim);

// Merchant-backend login: /captchaCode/getCaptchaCode, /auth, /userinfo, / (SimMerchant.cpp).
void RegisterMerchantRoutes(PlatformSim& sim);

// Search result pages: /search (SimSearch.cpp).
void RegisterSearchRoutes(PlatformSim& sim);

// Goods summaries, goods pages, goods pictures and title words (SimGoods.cpp).
void RegisterGoodsRoutes(PlatformSim& sim);

// Category lists, category listings and PNG pictures (SimCategory.cpp).
void RegisterCategoryRoutes(PlatformSim& sim);

// Activity channels: sub-channel lists and pages in three shapes (SimActivity.cpp).
void RegisterActivityRoutes(PlatformSim& sim);

// Shop info and shop goods listings (SimShop.cpp).
void RegisterShopRoutes(PlatformSim& sim);

// Goods items' open group orders and buyers' open orders (SimGroupOrder.cpp).
void RegisterGroupOrderRoutes(PlatformSim& sim);

// The merchant backend's after-sales list (SimAfterSales.cpp).
void RegisterAfterSalesRoutes(PlatformSim& sim);

// The shop's category levels and the hot words of a category (SimHotWords.cpp).
void RegisterHotWordRoutes(PlatformSim& sim);

// Promotion plans with today's figures and their limit edits (SimPlanTables.cpp).
void RegisterPlanTableRoutes(PlatformSim& sim);

// Pending orders and order details of the merchant backend (SimOrders.cpp).
void RegisterOrderRoutes(PlatformSim& sim);

// The outside parcel-query service: tracking queries, its captcha token, picture and check (SimParcel.cpp).
void RegisterParcelRoutes(PlatformSim& sim);

// The shop's daily goods traffic (SimShopData.cpp).
void RegisterShopDataRoutes(PlatformSim& sim);

// Paid promotion: balance, the search plan list, plan goods, keywords and bids (SimPromotion.cpp).
void RegisterPromotionRoutes(PlatformSim& sim);
// Group robots (钉钉, 企业微信) and a webhook receiver for the alert channels (SimRobots.cpp).
void RegisterRobotRoutes(PlatformSim& sim);

} // namespace shangque
