/*
 * Column captions and a row's cells for the activity result grid, in the same column order. Cells
 * puts the caller's running number first.
 */
#include "ranking/ActivityRankRow.h"

namespace shangque {

const std::array<std::string, ActivityRankRow::kColumnCount>& ActivityRankRow::Captions()
{
    static const std::array<std::string, kColumnCount> captions
        = { "序号", "主图", "宝贝id", "标题", "团购价", "销量", "发布日期", "活动排名" };
    return captions;
}

std::array<std::string, ActivityRankRow::kColumnCount> ActivityRankRow::Cells(int number) const
{
    return { std::to_string(number), picture_url, goods_id, title, price, sales, publish_date, rank };
}

} // namespace shangque
