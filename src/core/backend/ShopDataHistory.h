#pragma once
// The shop data of every day read, kept in "shopdata.db" in the data folder: one row per goods item and
// statistics date, so that a merchant sees a goods item's daily traffic over time instead of copying the
// list into a spreadsheet every day. A date read again replaces its rows.
//
//   ShopDataHistory history;                          // DataFolder::File("shopdata.db")
//   if (!history.Store(read.rows)) show(history.LastError());
//   for (const ShopDataDay& day : history.Days("990001")) ...   // oldest date first
//   std::string options = ShopDataTrendOptions("990001", title, history.Days("990001"));   // line chart
//
// Each call opens the file, works in one transaction and closes it again, so the window and the CLI can
// use it side by side. Not for two threads at once on one object.
#include "backend/ShopDailyData.h"

#include <filesystem>
#include <string>
#include <vector>

namespace shangque {

struct ShopDataDay {
    std::string date;        // "statDate" as sent
    std::string title;
    std::string visitors;
    std::string page_views;
    std::string paid_orders;
    std::string rate;        // payment conversion, percent
    std::string peer_rate;   // the peers' average, percent
};

struct StoredGoods {
    std::string goods_id;
    std::string title; // the title of its latest date
    int days = 0;
};

class ShopDataHistory {
public:
    static constexpr const char* kFileName = "shopdata.db";
    static constexpr const char* kStoreFailedMessage = "店铺数据历史写入失败：";

    explicit ShopDataHistory(std::filesystem::path file = DefaultPath());
    static std::filesystem::path DefaultPath();

    // Keeps the rows of one read (all or none). Rows whose goods id is not all digits or whose date is
    // empty are refused with the rest. False with LastError() on failure.
    bool Store(const std::vector<GoodsTrafficRow>& rows);
    // The stored days of a goods item, oldest first; empty for an unknown or non-numeric id.
    std::vector<ShopDataDay> Days(const std::string& goods_id);
    // Every goods item with stored days, the most recently seen first.
    std::vector<StoredGoods> Goods();
    const std::string& LastError() const { return m_error; }

    // The history table's captions and cells, as the CLI prints and exports them.
    static std::vector<std::string> DayCaptions();
    static std::vector<std::string> DayCells(const ShopDataDay& day);

private:
    std::filesystem::path m_file;
    std::string m_error;
};

// The options of the history's line chart over the stored dates: visitors and page views on the left
// axis, paid orders and the conversion rate (percent), small numbers both, on the right one.
std::string ShopDataTrendOptions(const std::string& goods_id, const std::string& title,
                                 const std::vector<ShopDataDay>& days);

} // namespace shangque
