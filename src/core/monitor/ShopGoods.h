#pragma once
// The goods ids of one shop, as the platform's public shop listing gives them: one request for the first
// page of 500, ids in answer order with duplicates kept. Used by the group-order watcher (every cycle) and
// by the shop goods-id window of the competitor page.
//
//   ShopGoodsListing listing = ListShopGoods("200100", stop);
//   if (listing.rejected) ShowMessage(listing.error);          // "店铺ID填写错误"
//   else if (!listing.ok) ShowMessage(listing.error);          // the answer did not arrive or was unreadable
//   else box.setText(ShopGoodsText(listing));                  // "id\r\nid\r\n"
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace shangque {

// The goods ids of one shop: one request for the first page (page size 500), ids in answer order,
// duplicates kept, at most 500.
struct ShopGoodsListing {
    bool ok = false; // an answer arrived and was read
    bool rejected = false; // the platform rejected the shop id (the answer contains "错误")
    bool refused = false; // the platform asked for verification or fewer requests (error says so)
    bool more = false; // the shop has more goods than the listing gave (its "total" is larger)
    std::vector<std::string> goods_ids;
    std::string error; // why not ok: "店铺ID填写错误" when rejected, else the transport/read failure
};

inline constexpr const char* kShopRejectedMessage = "店铺ID填写错误";
inline constexpr int kShopGoodsPageSize = 500;

// True when the text, trimmed of spaces, tabs and line breaks, is all ASCII digits (and not empty).
bool IsShopId(std::string_view text);
// The text without leading and trailing spaces, tabs and line breaks.
std::string TrimShopId(std::string_view text);

// shop_id must be all digits after trimming (callers check; a non-digit id returns rejected without a request).
ShopGoodsListing ListShopGoods(const std::string& shop_id, std::stop_token stop = {});
// The ids with CR LF after each ("" for none).
std::string ShopGoodsText(const ShopGoodsListing& listing);

// Reads a listing answer (already decoded text): rejected when it contains "错误"; not ok when it is not a
// JSON document; otherwise the ids of every "goods_id":N, at most 500.
ShopGoodsListing ReadShopGoods(std::string_view text);

// The listing's address on the public API host ("" when that host is not set).
std::string ShopGoodsUrl(const std::string& shop_id);

} // namespace shangque
