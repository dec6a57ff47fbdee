#pragma once
// One row of the pending-order list: an order's payment time, goods, quantity, number, amount, SKU,
// receiver line, group completion time and coupon, all as the list shows them (China time, yuan).
//
//   row.Cells()   // "序号" ... "优惠券": the ten cells of the list after its tick column
#include <array>
#include <cstddef>
#include <string>

namespace shangque {

struct PendingOrderRow {
    int number = 0;           // "序号", from 1 over the run
    std::string pay_time;     // "付款时间"
    std::string goods_id;     // "宝贝id"
    std::string quantity;     // "件数"
    std::string order_sn;     // "订单号"
    std::string amount;       // "金额", yuan
    std::string sku;          // "SKU"
    std::string receiver;     // "收货信息"
    std::string success_time; // "成团时间"
    std::string discount;     // "优惠券", yuan

    static constexpr std::size_t kColumnCount = 10;
    // Column indexes of Cells(), for the menu's copy actions.
    static constexpr int kGoodsIdColumn = 2;
    static constexpr int kOrderSnColumn = 4;
    static constexpr int kReceiverColumn = 7;

    static const std::array<std::string, kColumnCount>& Captions();
    std::array<std::string, kColumnCount> Cells() const;
};

} // namespace shangque
