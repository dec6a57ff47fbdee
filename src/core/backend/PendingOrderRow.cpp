/*
 * Gives the pending-order list its ten column captions, built once as a function-local static, and
 * turns a row into cells in the same order with the number first.
 */
#include "backend/PendingOrderRow.h"

namespace shangque {

const std::array<std::string, PendingOrderRow::kColumnCount>& PendingOrderRow::Captions()
{
    static const std::array<std::string, kColumnCount> captions { "序号", "付款时间", "宝贝id", "件数", "订单号", "金额",
        "SKU", "收货信息", "成团时间", "优惠券" };
    return captions;
}

std::array<std::string, PendingOrderRow::kColumnCount> PendingOrderRow::Cells() const
{
    return { std::to_string(number), pay_time, goods_id, quantity, order_sn, amount, sku, receiver, success_time,
        discount };
}

} // namespace shangque
