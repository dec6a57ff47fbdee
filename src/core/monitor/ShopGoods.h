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
    std::vector<std::string> goods_ids;
    std::string error; // why not ok: "店铺ID填写错误" when rejected, else the transport/read failure
    bool refused = false; // the platform demanded verification or said "too frequent": watchers slow down
    long long total = -1; // the shop's goods count as the answer gave it ("total"); -1 when it gave none
    // The shop has more goods than one page lists: show "只显示前500个宝贝" beside the ids.
    bool Truncated() const { return ok && (total > static_cast<long long>(goods_ids.size())); }
};

inline constexpr const char* kShopRejectedMessage = "店铺ID填写错误";
inline constexpr int kShopGoodsPageSize = 500;
inline constexpr const char* kShopGoodsTruncatedMessage = "只显示前500个宝贝";

// True when the text, trimmed of spaces, tabs and line breaks, is all ASCII digits (and not empty).
bool IsShopId(std::string_view text);
// The text without leading and trailing spaces, tabs and line breaks.
std::string TrimShopId(std::string_view text);

// shop_id must be all digits after trimming (callers check; a non-digit id returns rejected without a request).
ShopGoodsListing ListShopGoods(const std::string& shop_id, std::stop_token stop = {});
// The ids with CR LF after each ("" for none).
std::string ShopGoodsText(const ShopGoodsListing& listing);

// Reads a listing answer (already decoded text). Understood only as a JSON object with the array
// "goods_list": its elements' "goods_id" in order, at most 500, and "total". A verification demand or an
// expired login is a failure with the platform's words; otherwise a text containing "错误" is the rejected
// shop id; anything else that is not understood (and every status of 400 or more) is a failure, never a
// shop without goods.
ShopGoodsListing ReadShopGoods(std::string_view text, int httpStatus = 200);

// The listing's address on the public API host ("" when that host is not set).
std::string ShopGoodsUrl(const std::string& shop_id);

} // namespace shangque
