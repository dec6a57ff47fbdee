#pragma once
// Yesterday's traffic of the shop's goods from the merchant backend (the tab "店铺数据" and `shop-data`):
// the 100 goods items with the most page views, with visitors, page views, paid orders, the payment
// conversion rate and the peers' average rate, both as percent.
//
//   ShopDailyData data(session);
//   ShopDataRead read = data.ReadYesterdayData(stop);    // on a worker
//   read.ok ? rows (and "完成") : read.message            // a failed or expired answer is never an empty shop
//
// An answer is understood when it is a JSON document with "success" true and the list
// "result.goodsDetailList"; each element is read on its own and needs "statDate", "goodsId", "goodsName",
// "goodsUv", "goodsPv", "payOrdCnt", "goodsVcr" and "avgGoodsVcr" (a rate may be null: shown empty).
// Other members are ignored. An element without what it needs fails the whole read, naming how many
// could not be read: the list is never shown with goods missing.
#include <array>
#include <cstddef>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace shangque {

class PlatformSession;

struct GoodsTrafficRow {
    int number = 0;
    std::string goods_id;
    std::string title;
    std::string peer_rate; // percent, "同行平均支付转化率(%)"
    std::string rate;      // percent, "支付转化率(%)"
    std::string visitors;
    std::string page_views;
    std::string paid_orders;
    std::string date;

    static constexpr std::size_t kColumnCount = 9;
    static constexpr int kGoodsIdColumn = 1;
    static const std::array<std::string, kColumnCount>& Captions();
    std::array<std::string, kColumnCount> Cells() const;
};

struct ShopDataRead {
    bool ok = false;
    std::string message; // why it failed
    std::vector<GoodsTrafficRow> rows;
};

class ShopDailyData {
public:
    static constexpr const char* kNotLoggedInMessage = "请先登录拼多多";
    static constexpr const char* kDoneMessage = "完成";
    static constexpr const char* kFailedMessage = "获取失败。";
    static constexpr const char* kRequestBody
        = R"({"pageSize":100,"pageNo":"1","orderBy":"goods_pv","sort":"desc","days":"1"})";

    explicit ShopDailyData(PlatformSession& session);

    ShopDataRead ReadYesterdayData(std::stop_token stop = {});

    // Reads an answer: rows numbered from 1, or not ok with "获取失败。" and what was wrong (the
    // platform's own text when it gave one).
    static ShopDataRead ParseTrafficAnswer(std::string_view text, int httpStatus = 200);
    // A rate sent as a fraction, as percent: the decimal point moved two places ("0.0525" -> "5.25",
    // "0.07" -> "7"); "" for text that is no plain decimal number.
    static std::string RateAsPercent(std::string_view fraction);
    // The goods page on the mobile web host ("打开宝贝").
    static std::string GoodsPageUrl(const std::string& goods_id);

private:
    PlatformSession& m_session;
};

} // namespace shangque
