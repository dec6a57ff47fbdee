// Reading a goods answer and turning it into a competitor grid row.
#include "monitor/CompetitorGoods.h"

#include <gtest/gtest.h>

namespace shangque {
namespace {

DateTime Day(int year, int month, int day, int hour = 15)
{
    DateTime time;
    time.year = year;
    time.month = month;
    time.day = day;
    time.hour = hour;
    return time;
}

CompetitorGoods Answered(std::string goods_sn, std::string sales, std::string price = "990")
{
    CompetitorGoods goods;
    goods.answered = true;
    goods.goods_sn = std::move(goods_sn);
    goods.sales = std::move(sales);
    goods.min_group_price = std::move(price);
    return goods;
}

TEST(CompetitorGoodsTest, GoodsSnGivesACreationDateOnlyForARealDate)
{
    struct Case {
        const char* goods_sn;
        bool dated;
        DateTime date;
    } cases[] = {
        { "1712110001", true, Day(2017, 12, 11, 0) },
        { "171211", true, Day(2017, 12, 11, 0) },
        { "200229", true, Day(2020, 2, 29, 0) }, // leap day
        { "190229", false, {} },
        { "171311", false, {} }, // month 13
        { "171200", false, {} },
        { "12345", false, {} }, // too short
        { "17a211", false, {} },
        { "", false, {} },
    };
    for (const Case& c : cases) {
        const auto date = GoodsSnDate(c.goods_sn);
        ASSERT_EQ(date.has_value(), c.dated) << c.goods_sn;
        if (date) {
            EXPECT_EQ(*date, c.date) << c.goods_sn;
        }
    }
}

TEST(CompetitorGoodsTest, RowCountsDaysAndDailySales)
{
    const DateTime today = Day(2026, 3, 5);
    // Created 10 days ago with 25 sales: 10 days online, 2 a day.
    CompetitorRow row = MakeCompetitorRow("22", Answered("2602230001", "25"), today);
    EXPECT_EQ(row.created, "2026-02-23");
    EXPECT_EQ(row.days, "10");
    EXPECT_EQ(row.daily_sales, "2");
    EXPECT_EQ(row.sales, "25");
    EXPECT_EQ(row.price, "9.9");
    EXPECT_EQ(row.query_time, "2026-03-05 15:00:00");
    EXPECT_FALSE(row.marked);

    // Created today: divided by one day, not by zero.
    row = MakeCompetitorRow("22", Answered("260305", "7"), today);
    EXPECT_EQ(row.days, "0");
    EXPECT_EQ(row.daily_sales, "7");

    // Years ago, across leap years.
    row = MakeCompetitorRow("22", Answered("171211", "1000"), Day(2018, 12, 11));
    EXPECT_EQ(row.days, "365");
    EXPECT_EQ(row.daily_sales, "2");
}

TEST(CompetitorGoodsTest, MissingPiecesLeaveTheirColumnsEmpty)
{
    const DateTime today = Day(2026, 3, 5);
    // A goods_sn without a date keeps sales and price, no "20--" date and no days.
    CompetitorRow row = MakeCompetitorRow("22", Answered("12345", "25"), today);
    EXPECT_EQ(row.sales, "25");
    EXPECT_EQ(row.price, "9.9");
    EXPECT_EQ(row.created, "");
    EXPECT_EQ(row.days, "");
    EXPECT_EQ(row.daily_sales, "");

    // No answer: columns 3 to 7 empty, the row still shows its id and time.
    row = MakeCompetitorRow("22", CompetitorGoods {}, today);
    EXPECT_FALSE(row.looked_up);
    EXPECT_EQ(row.goods_id, "22");
    EXPECT_EQ(row.sales + row.daily_sales + row.created + row.days + row.price, "");
    EXPECT_FALSE(row.query_time.empty());

    // A line that is no goods id: nothing but the line.
    row = MakeCompetitorRow("../x", Answered("171211", "25"), today);
    EXPECT_FALSE(row.HasValidId());
    EXPECT_EQ(row.sales + row.created + row.query_time + row.price, "");
}

TEST(CompetitorGoodsTest, ReadsTheAnswerByMarkers)
{
    const CompetitorGoods goods = ReadCompetitorGoods(
        R"({"goods_sn":"1712110880102","hd_thumb_url":"http:\/\/img.example\/a.jpg","sales":1000,"min_group_price":1290,"x":1})");
    EXPECT_EQ(goods.goods_sn, "1712110880102\"");
    EXPECT_EQ(goods.picture_url, "http://img.example/a.jpg");
    EXPECT_EQ(goods.sales, "1000");
    EXPECT_EQ(goods.PriceYuan(), "12.9");
    EXPECT_TRUE(goods.Sampleable());

    const CompetitorGoods broken = ReadCompetitorGoods("<html>502 Bad Gateway</html>");
    EXPECT_FALSE(broken.Sampleable());
    EXPECT_FALSE(broken.SalesNumber().has_value());
}

} // namespace
} // namespace shangque
