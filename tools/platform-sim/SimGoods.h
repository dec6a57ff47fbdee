#pragma once
// Goods items of the simulator, on the public API, mobile web and merchant hosts:
//   GET  /v3/goods/ID                     the goods summary (sales, min_group_price, thumb_url, ...)
//   GET  /goods.html?goods_id=ID          the goods page, whose script data carries goodsName and the
//                                         pictures of its gallery ("topGallery")
//   GET  /img/goods/ID.jpg                a small picture of the goods item (BMP bytes)
//   POST /venus/api/query/keywords        the words of the titles in {"goodsList":[{"goodsId":…,"goodsName":…}]}:
//                                         each name split at spaces; needs a merchant session (PASS_ID)
//                                         and answers error code 40001 without one
// Every goods id has deterministic data (its goods_sn starts with a creation date YYMMDD between 2019 and
// 2024); the ids below have fixed data that tests rely on.
#include <string>

namespace shangque {

class PlatformSim;

struct SimGoodsItem {
    std::string goods_id;
    std::string name;
    long long sales = 0;
    long long min_group_price = 0; // hundredths of a yuan
    std::string goods_sn;
    bool has_sales = true;
    bool has_price = true; // false: "min_group_price" is null
};

namespace sim_goods {
// The goods item that the search pages place at known positions (see SimSearch.h).
inline constexpr const char* kTargetId = "880001";
// A goods item whose title splits into the words "a", "b", "a".
inline constexpr const char* kRepeatWordsId = "880002";
// Competitor goods: created today (local clock), sales 7.
inline constexpr const char* kCreatedTodayId = "880101";
// Created 2017-12-11 (goods_sn "1712110…"), sales 1000.
inline constexpr const char* kOldGoodsId = "880102";
// Created 10 days ago (local clock), sales 25.
inline constexpr const char* kTenDaysId = "880103";
// An answer without "sales" (the goods item was taken down).
inline constexpr const char* kNoSalesId = "880104";
// A goods_sn of five characters ("12345"): no creation date.
inline constexpr const char* kShortSnId = "880105";
// Sales that grow by 3 with every request (starting at 500), price 19.9: a goods item worth watching.
inline constexpr const char* kGrowingId = "880106";
// Sales 321 but a price of null: sampled with an empty price.
inline constexpr const char* kNoPriceId = "880107";
} // namespace sim_goods

// The data of any goods id (digits).
SimGoodsItem SimGoodsItemOf(const std::string& goods_id);

void RegisterGoodsRoutes(PlatformSim& sim);

} // namespace shangque
