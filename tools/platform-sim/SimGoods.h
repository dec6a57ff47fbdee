#pragma once
// Goods items of the simulator, on the public API, mobile web and merchant hosts:
//   GET  /v3/goods/ID                     the goods summary (sales, min_group_price, thumb_url, ...)
//   GET  /goods.html?goods_id=ID          the goods page, whose script data carries goodsName and the
//                                         pictures of its gallery ("topGallery")
//   GET  /img/goods/ID.jpg                a small picture of the goods item (BMP bytes)
//   POST /venus/api/query/keywords        the words of the titles in {"goodsList":[{"goodsId":…,"goodsName":…}]}:
//                                         each name split at spaces; needs a merchant session (PASS_ID)
//                                         and answers error code 40001 without one
// Every goods id has deterministic data; the ids below have fixed titles that tests rely on.
#include <string>

namespace shangque {

class PlatformSim;

struct SimGoodsItem {
    std::string goods_id;
    std::string name;
    long long sales = 0;
    long long min_group_price = 0; // hundredths of a yuan
};

namespace sim_goods {
// The goods item that the search pages place at known positions (see SimSearch.h).
inline constexpr const char* kTargetId = "880001";
// A goods item whose title splits into the words "a", "b", "a".
inline constexpr const char* kRepeatWordsId = "880002";
} // namespace sim_goods

// The data of any goods id (digits).
SimGoodsItem SimGoodsItemOf(const std::string& goods_id);

void RegisterGoodsRoutes(PlatformSim& sim);

} // namespace shangque
