// Fuzz target: the group-order watcher's readers (a goods item's group orders, the buyer's open orders, the
// shop name, the goods page's picture address). Every record must carry digit ids, a picture address is
// never split by an escape, and the hours-left text is always a short number.
#include "monitor/GroupOrderAnswer.h"
#include "util/Encoding.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace shangque;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const GroupOrderAnswer answer = ReadGroupOrders(UnescapeUnicode(text));
    auto digits
        = [](const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; };
    for (const GroupOrderRecord& record : answer.records) {
        if (!digits(record.group_order_id) || !digits(record.goods_id) || !digits(record.uid))
            std::abort();
        if (HoursLeftText(record.expire_time, 1765000000).size() > 24)
            std::abort();
    }
    // an answer that is understood accounts for every element of its list
    if (const GroupOrderAnswer whole = ReadGroupOrderAnswer(text); !whole.understood && !whole.records.empty())
        std::abort();
    const BuyerOrder order = ReadBuyerOrder(text);
    if (order.status == BuyerOrder::Status::NotLoggedIn && (!order.spec.empty() || !order.order_sn.empty()))
        std::abort();
    ReadShopName(text);
    if (ReadMainPictureUrl(text).find("\\/") != std::string::npos)
        std::abort();
    return 0;
}
