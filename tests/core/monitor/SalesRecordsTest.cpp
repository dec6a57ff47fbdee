// The sales record window's data: samples from the database, chart options, detail and daily lists.
#include "monitor/SalesRecords.h"

#include "monitor/SalesSampleStore.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace shangque {
namespace {

using test::TempDir;

// Fixture giving each test a fresh temporary folder in which data.db does not exist yet, so each
// test decides whether there is a database at all.
class SalesRecordsTest : public ::testing::Test {
protected:
    // Creates the database if needed, opens it and inserts the samples in order. A failed ASSERT
    // returns only from this helper, so the test records the failure and keeps running. Each
    // sample is given as time, cumulative sales, goods id and price text.
    void Store(const std::vector<SalesSample>& samples)
    {
        SalesSampleStore store(m_db);
        ASSERT_TRUE(store.Ensure());
        ASSERT_TRUE(store.OpenExisting());
        for (const SalesSample& sample : samples)
            ASSERT_TRUE(store.Insert(sample));
    }

    TempDir m_dir;
    // Relies on m_dir being declared, and so constructed, before this member.
    std::filesystem::path m_db = m_dir / "data.db";
};

TEST_F(SalesRecordsTest, OneSample)
{
    Store({ { "2026-03-05 10:00:00", "1234", "880001", "9.9" }, { "2026-03-05 10:00:00", "77", "880002", "5" } });
    const SalesRecordLoad load = LoadSalesRecords(m_db, "880001");
    ASSERT_TRUE(load.ok);
    ASSERT_EQ(load.samples.size(), 1u); // the other goods item's sample is not shown
    // A detail row holds the running number, time, goods id, price, cumulative sales and the gain
    // over the previous sample. The first sample has nothing before it, so its gain is 0.
    EXPECT_EQ(SalesDetailRows("880001", load.samples),
        (std::vector<std::vector<std::string>> { { "1", "2026-03-05 10:00:00", "880001", "9.9", "1234", "0" } }));
    // A daily row holds the number, date, goods id, lowest and highest price, first and last sales
    // of the day, and their difference. With a single sample the low equals the high and the
    // difference is 0.
    EXPECT_EQ(SalesDailyRows("880001", load.samples),
        (std::vector<std::vector<std::string>> { { "1", "2026-03-05", "880001", "9.9", "9.9", "1234", "1234", "0" } }));
    JsonDoc options;
    const std::string text = BuildSalesChartOptions(options, "880001", load.samples);
    EXPECT_NE(text.find(R"("xAxis":{"data":["2026-03-05 10:00:00"]})"), std::string::npos);
    EXPECT_NE(text.find(R"("name":"新增销量","type":"line","smooth":true,"data":[0])"), std::string::npos);
    EXPECT_NE(text.find(R"("name":"价格","type":"line","smooth":true,"data":[9.9])"), std::string::npos);
}

TEST_F(SalesRecordsTest, TwoDays)
{
    // Four samples over two days; the midnight sample repeats the last sales figure of the day
    // before.
    Store({ { "2026-03-05 22:00:00", "999", "22", "10" }, { "2026-03-05 23:30:00", "1003", "22", "9.9" },
        { "2026-03-06 00:00:00", "1003", "22", "12" }, { "2026-03-06 09:00:00", "1010", "22", "12" } });
    const SalesRecordLoad load = LoadSalesRecords(m_db, "22");
    ASSERT_TRUE(load.ok);
    // Day one has prices 10 and 9.9, giving low 9.9 and high 10, and sales from 999 to 1003,
    // giving 4. Day two goes from 1003 to 1010, giving 7.
    EXPECT_EQ(SalesDailyRows("22", load.samples),
        (std::vector<std::vector<std::string>> { { "1", "2026-03-05", "22", "9.9", "10", "999", "1003", "4" },
            { "2", "2026-03-06", "22", "12", "12", "1003", "1010", "7" } }));
    const auto detail = SalesDetailRows("22", load.samples);
    ASSERT_EQ(detail.size(), 4u);
    // Gains between samples cross the date line: 1003 − 999 = 4, then 1003 − 1003 = 0 at midnight,
    // then 1010 − 1003 = 7.
    EXPECT_EQ(detail[1][5], "4");
    EXPECT_EQ(detail[2][5], "0");
    EXPECT_EQ(detail[3][5], "7");
}

TEST_F(SalesRecordsTest, ChartOptionsNameOnlyTheNamedSeriesInTheLegend)
{
    JsonDoc options;
    // Samples are passed directly as time, sales number and price text, without a database.
    const std::string text = BuildSalesChartOptions(options, "123", { { "t1", 100, "9" }, { "t2", 105, "9" } });
    // A placeholder series with an empty name and no data, repeated five times in the expected
    // output.
    const std::string empty = R"({"name":"","type":"line","smooth":true,"data":[],"areaStyle":{"normal":{}}})";
    // Sales of 100 then 105 give the "新增销量" series [0,5]. The legend names only the two named
    // series and leaves out the five empty ones.
    EXPECT_EQ(text,
        R"({"title":{"text":"宝贝id：123","subtext":"注：点击折线名开关显示。"},"xAxis":{"data":["t1","t2"]},)"
        R"("yAxis":{"type":"value"},"series":[{"name":"新增销量","type":"line","smooth":true,"data":[0,5],)"
        R"("areaStyle":{"normal":{}}},{"name":"价格","type":"line","smooth":true,"data":[9,9],"areaStyle":{"normal":{}}},)"
            + empty + "," + empty + "," + empty + "," + empty + "," + empty
            + R"(],"legend":{"data":["新增销量","价格"]},"tooltip":{"trigger":"axis"}})");
}

TEST_F(SalesRecordsTest, PricesAreShownAsStoredAndAMissingPriceLeavesAGap)
{
    Store({ { "2026-03-05 10:00:00", "100", "22", "19.90" }, { "2026-03-05 11:00:00", "103", "22", "" },
        { "2026-03-05 12:00:00", "104", "22", "12.93" } });
    const SalesRecordLoad load = LoadSalesRecords(m_db, "22");
    ASSERT_TRUE(load.ok);
    const auto detail = SalesDetailRows("22", load.samples);
    // The stored "19.90" comes back in the shortest number form, "19.9".
    EXPECT_EQ(detail[0][3], "19.9");
    EXPECT_EQ(detail[1][3], ""); // sampled with sales but without a readable price
    // The empty price is skipped when finding the low and high, which are 12.93 and 19.9; sales
    // from 100 to 104 give 4.
    EXPECT_EQ(SalesDailyRows("22", load.samples),
        (std::vector<std::vector<std::string>> { { "1", "2026-03-05", "22", "12.93", "19.9", "100", "104", "4" } }));
    JsonDoc options;
    // The price series holds "-" where the price is missing, so the line breaks there instead of
    // dropping to zero.
    EXPECT_NE(BuildSalesChartOptions(options, "22", load.samples).find(R"("name":"价格","type":"line","smooth":true,"data":[19.9,"-",12.93])"),
        std::string::npos);
}

TEST_F(SalesRecordsTest, NoSamplesOrNoDatabase)
{
    // No database: both messages, and the window never creates one.
    SalesRecordLoad load = LoadSalesRecords(m_db, "22");
    EXPECT_FALSE(load.ok);
    EXPECT_EQ(load.messages, (std::vector<std::string> { kSalesRecordOpenFailedMessage, kSalesRecordEmptyMessage }));
    EXPECT_FALSE(std::filesystem::exists(m_db));

    // The only stored sample belongs to goods 7, so the database opens but has nothing for goods
    // 22, and only the empty message remains.
    Store({ { "2026-03-05 22:00:00", "999", "7", "10" } });
    load = LoadSalesRecords(m_db, "22");
    EXPECT_FALSE(load.ok);
    EXPECT_EQ(load.messages, (std::vector<std::string> { kSalesRecordEmptyMessage }));
}

} // namespace
} // namespace shangque
