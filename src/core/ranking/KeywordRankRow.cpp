/*
 * Holds the fallback for SearchItem's lists and the nine captions and cells of a result row, in
 * the same column order.
 */
#include "ranking/KeywordRankRow.h"

namespace shangque {

const std::string& SearchItem::At(const std::vector<std::string>& list, std::size_t i)
{
    // A static empty string lets a missing index be returned by reference.
    static const std::string empty;
    return i < list.size() ? list[i] : empty;
}

const std::array<std::string, KeywordRankRow::kColumnCount>& KeywordRankRow::Captions()
{
    static const std::array<std::string, kColumnCount> captions = {
        "序号", "关键字", "宝贝id", "宝贝标题", "团购价", "销量", "排名", "变化", "排名[推广位]"};
    return captions;
}

std::array<std::string, KeywordRankRow::kColumnCount> KeywordRankRow::Cells(int number) const
{
    return {std::to_string(number), keyword, goods_id, title, price, sales, rank, change, paid_slot};
}

} // namespace shangque
