/*
 * Checks SortListByColumn, which returns the source row indices of a column in sorted order for
 * the number, text, date-time and true/false kinds, along with SortKindFromInt. The table cases
 * trace the rules for ties, number prefixes, case folding over GBK bytes and unreadable values. A
 * large generated column checks that the result is a permutation whose values never decrease.
 */
#include "table/SortListByColumn.h"

#include <gtest/gtest.h>

namespace shangque {
namespace {

using Order = std::vector<std::size_t>;

TEST(SortListByColumnTest, PlacementRules)
{
    struct Case {
        const char* name;
        std::vector<std::string> column;
        SortKind kind;
        // false folds letter case, but per the GBK case a trail byte that looks like a letter is
        // not folded.
        bool caseSensitive;
        bool ascending;
        // Source indices in output order, so {1, 0, 2} for "10", "9", "100" reads 9, 10, 100.
        Order expected;
    };
    // Number uses the leading number or 0: "12元"→12, "abc"→0, " 7"→7, "1e2"→100, which gives -3,
    // 0, 7, 12, 100 = {2, 1, 3, 0, 4}. For true/false in ascending order, unreadable "x" comes
    // first, then the 真 rows, then the 假 rows.
    const Case cases[] = {
        {"numbers, not text order", {"10", "9", "100"}, SortKind::Number, true, true, {1, 0, 2}},
        {"texts in byte order", {"10", "9", "100"}, SortKind::Text, true, true, {0, 2, 1}},
        {"descending reads the order from the end", {"10", "9", "100"}, SortKind::Number, true, false, {2, 0, 1}},
        {"equal values keep their rows", {"5", "5", "5"}, SortKind::Number, true, true, {0, 1, 2}},
        {"equal to the first goes in front of it", {"5", "7", "5"}, SortKind::Number, true, true, {2, 0, 1}},
        {"equal in the middle goes right after it", {"1", "9", "5", "5"}, SortKind::Number, true, true, {0, 2, 3, 1}},
        {"numbers equal within 1e-7", {"1.00000001", "1", "0.5"}, SortKind::Number, true, true, {2, 0, 1}},
        {"leading number, else 0", {"12元", "abc", "-3", " 7", "1e2"}, SortKind::Number, true, true, {2, 1, 3, 0, 4}},
        {"case matters", {"b", "A", "a"}, SortKind::Text, true, true, {1, 2, 0}},
        {"case folded", {"b", "A", "a"}, SortKind::Text, false, true, {2, 1, 0}},
        {"GBK byte order, not UTF-8", {"中", "阿", "啊"}, SortKind::Text, true, true, {2, 1, 0}},
        // 丄 and 乤 share a GBK lead byte; their trail bytes are "A" and "a": folding must not make them equal.
        {"trail bytes are not letters", {"丄", "乤", "丄"}, SortKind::Text, false, true, {2, 0, 1}},
        {"date-times, unreadable first",
         {"2024-01-02 10:00:00", "2023-12-31 23:59:59", "无", "2024-01-02 09:59:59", "2024/1/2"},
         SortKind::DateTime, true, true, {2, 1, 4, 3, 0}},
        {"date-time forms", {"2024年1月3日 8时5分", "2024.01.03 08:04:59", "2024-01-03T08:05:01"}, SortKind::DateTime,
         true, true, {1, 0, 2}},
        {"true/false", {"真", "假", "真", "假", "x"}, SortKind::TrueFalse, true, true, {4, 2, 0, 1, 3}},
        {"true/false descending", {"真", "假", "x"}, SortKind::TrueFalse, true, false, {1, 0, 2}},
        {"empty list", {}, SortKind::Number, true, true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SortListByColumn(c.column, c.kind, c.caseSensitive, c.ascending), c.expected) << c.name;
}

TEST(SortListByColumnTest, KindFromInt)
{
    // Any value outside 0..3, including -1, falls back to Text.
    const std::pair<int, SortKind> cases[] = {{0, SortKind::Number},  {1, SortKind::Text},
                                              {2, SortKind::DateTime}, {3, SortKind::TrueFalse},
                                              {4, SortKind::Text},    {-1, SortKind::Text}};
    for (auto [value, kind] : cases)
        EXPECT_EQ(SortKindFromInt(value), kind) << value;
}

TEST(SortListByColumnTest, OrderIsAPermutationOfLargeMixedColumn)
{
    std::vector<std::string> column;
    // (i * 7919) % 1000, with ".5" added on two rows of every three, gives 2000 rows with many
    // repeated values.
    for (int i = 0; i < 2000; ++i)
        column.push_back(std::to_string((i * 7919) % 1000) + (i % 3 ? ".5" : ""));
    // Called with only a kind, the order is expected to be ascending, as the EXPECT_LE below
    // requires.
    auto order = SortListByColumn(column, SortKind::Number);
    ASSERT_EQ(order.size(), column.size());
    std::vector<bool> seen(column.size());
    for (std::size_t r = 0; r < order.size(); ++r) {
        // A repeated index would mean another row was dropped from the order.
        ASSERT_FALSE(seen[order[r]]);
        seen[order[r]] = true;
        if (r > 0) {
            EXPECT_LE(SortNumberValue(column[order[r - 1]]), SortNumberValue(column[order[r]]));
        }
    }
}

} // namespace
} // namespace shangque
