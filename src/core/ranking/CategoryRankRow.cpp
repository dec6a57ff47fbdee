/*
 * Reads a listing page's aligned lists by index with an empty fallback, tests an item block for
 * the quoted "ad" text, and lays out one grid row: its fixed captions, its cells in column order
 * with the row number first, and the writing of a level's rank.
 */
#include "ranking/CategoryRankRow.h"

#include <algorithm>

namespace shangque {

const std::string& CategoryListing::At(const std::vector<std::string>& list, std::size_t i)
{
    // A static empty string keeps the returned reference valid after return, so an index past a
    // list's end reads "" instead of failing.
    static const std::string empty;
    return i < list.size() ? list[i] : empty;
}

bool CategoryListing::Paid(std::size_t i) const
{
    return i < blocks.size() && blocks[i].find("\"ad\"") != std::string::npos;
}

const std::array<std::string, CategoryRankRow::kColumnCount>& CategoryRankRow::Captions()
{
    static const std::array<std::string, kColumnCount> captions
        = { "序号", "主图", "宝贝id", "标题", "团购价", "销量", "推广位", "一级排名", "二级排名", "三级排名", "变化" };
    return captions;
}

std::array<std::string, CategoryRankRow::kColumnCount> CategoryRankRow::Cells(int number) const
{
    return { std::to_string(number), picture_url, goods_id, title, price, sales, paid_slot, ranks[0], ranks[1],
        ranks[2], change };
}

void CategoryRankRow::SetRank(int level, int position, int paidCount)
{
    // Levels outside 1 to 3 are ignored, which keeps the index into ranks and paid within 0 to 2.
    if (level < 1 || level > 3)
        return;
    // "推广位" is only overwritten on a paid hit, so a natural hit at another level keeps an earlier
    // paid counter; SetRank(1, 150, 0) sets ranks[0] to "150" and paid[0] to false and leaves
    // paid_slot alone.
    if (paidCount > 0)
        paid_slot = std::to_string(paidCount);
    ranks[level - 1] = std::to_string(position);
    paid[level - 1] = paidCount > 0;
}

std::string WithoutBackslashes(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\\'), text.end());
    return text;
}

} // namespace shangque
