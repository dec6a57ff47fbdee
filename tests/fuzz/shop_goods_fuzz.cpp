// Fuzz target: the shop goods listing reader. Ids are digits, at most 500, and a listing is either read,
// rejected or failed, never two at once.
#include "monitor/ShopGoods.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace shangque;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ShopGoodsListing listing = ReadShopGoods(text);
    if (listing.goods_ids.size() > 500 || (listing.ok && listing.rejected) || (!listing.ok && listing.error.empty()))
        std::abort();
    for (const std::string& id : listing.goods_ids)
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
            std::abort();
    const std::string joined = ShopGoodsText(listing);
    if (joined.size() != [&] {
            std::size_t n = 0;
            for (auto& id : listing.goods_ids)
                n += id.size() + 2;
            return n;
        }())
        std::abort();
    IsShopId(text);
    return 0;
}
