#pragma once
// The data of the activity rank finder: one item of a channel page as read (ActivityItem) and one row of
// the result grid (ActivityRankRow).
//
//   std::vector<ActivityItem> items = ActivityRankFinder::ParseActivityPage(111, text);
//   ActivityRankRow row = ...;  row.Cells(1)   // the eight cells of the grid, "序号" = 1
#include <array>
#include <cstddef>
#include <string>

namespace shangque {

struct ActivityItem {
    std::string goods_id;
    std::string picture_url; // as read (backslashes still in)
    std::string title; // as read
    std::string price; // hundredths of a yuan
    std::string sales;
    std::string goods_sn; // only the channels that carry it
};

struct ActivityRankRow {
    std::string picture_url; // backslashes removed
    std::string goods_id;
    std::string title; // backslashes removed
    std::string price; // yuan, shortest decimal form
    std::string sales;
    std::string publish_date; // "2017-09-25" or "无"
    std::string rank; // the position on the channel's pages

    static constexpr std::size_t kColumnCount = 8;
    static constexpr int kPictureColumn = 1;
    // "序号", "主图", "宝贝id", "标题", "团购价", "销量", "发布日期", "活动排名"
    static const std::array<std::string, kColumnCount>& Captions();
    // The cells in column order; "主图" holds the picture address.
    std::array<std::string, kColumnCount> Cells(int number) const;
};

} // namespace shangque
