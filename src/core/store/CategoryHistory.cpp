/*
 * Keeps the category rank history on a RankHistoryStore laid out for it: each stored lookup adds
 * six text values to the goods item's own table and, when paid flags are given, a row of three
 * "1"/"0" flags to rankDetail, keyed by goods id and the record's rowid. The SQL names the goods
 * table as <goods id>, which SelectFromGoods fills in for the goods item, and reads order by rowid
 * so records come back in storing order. Each call hands off to the store, which turns its outcome
 * into a HistoryResult with this class's messages.
 */
#include "store/CategoryHistory.h"

#include "store/DataFolder.h"

namespace shangque {

namespace {

RankHistoryLayout CategoryLayout()
{
    // The 6 and 3 match the value counts StoreCategoryRank passes: six record values, and three
    // paid flags when there are any.
    return { "IDrecord", "varchar(30)",
        "(Rankonerank varchar(30),Ranktworank varchar(30),Rankthreerank varchar(30),Querytime varchar(30),"
        "SalesVolume varchar(30),Price varchar(30))",
        6, "rankDetail",
        "(goodsid varchar(30),recordid integer,paid1 varchar(1),paid2 varchar(1),paid3 varchar(1))", 3 };
}

} // namespace

CategoryHistory::CategoryHistory(std::filesystem::path file)
    : m_store(CategoryLayout(), std::move(file))
{
}

std::filesystem::path CategoryHistory::DefaultPath()
{
    return DataFolder::File(kFileName);
}

HistoryResult CategoryHistory::OpenCategoryHistory()
{
    return m_store.OpenWithMessages(kOpenFailedMessage);
}

bool CategoryHistory::IsOpen() const
{
    return m_store.IsOpen();
}

HistoryResult CategoryHistory::StoreCategoryRank(const std::string& goods_id, const std::string& rank1,
    const std::string& rank2, const std::string& rank3, const std::string& time, const std::string& sales,
    const std::string& price, const std::array<bool, 3>* paid)
{
    std::vector<std::string> detail;
    // Without `paid` the detail list stays empty, so no rankDetail row is written and
    // LastPaidLevels later reads that record as all false.
    if (paid)
        for (bool level : *paid)
            detail.push_back(level ? "1" : "0");
    // Values go in the layout's column order, time before sales and price.
    const auto outcome = m_store.Store(goods_id, { rank1, rank2, rank3, time, sales, price }, detail);
    return m_store.ResultOf(outcome == RankHistoryStore::StoreOutcome::Stored, kStoreFailedMessage);
}

std::vector<std::string> CategoryHistory::GoodsIds()
{
    return m_store.GoodsIds();
}

std::vector<CategoryRecord> CategoryHistory::Records(const std::string& goods_id)
{
    std::vector<CategoryRecord> records;
    const auto rows = m_store.SelectFromGoods(goods_id,
        "SELECT Rankonerank,Ranktworank,Rankthreerank,Querytime,SalesVolume,Price FROM <goods id> ORDER BY rowid");
    for (const auto& row : rows)
        records.push_back({ row.at(0), row.at(1), row.at(2), row.at(3), row.at(4), row.at(5) });
    return records;
}

std::optional<CategoryRecord> CategoryHistory::LastRecord(const std::string& goods_id)
{
    const auto rows = m_store.SelectFromGoods(goods_id,
        "SELECT Rankonerank,Ranktworank,Rankthreerank,Querytime,SalesVolume,Price FROM <goods id> ORDER BY rowid "
        "DESC LIMIT 1");
    if (rows.empty())
        return std::nullopt;
    const auto& row = rows.front();
    return CategoryRecord { row.at(0), row.at(1), row.at(2), row.at(3), row.at(4), row.at(5) };
}

HistoryResult CategoryHistory::DeleteGoods(const std::string& goods_id)
{
    return m_store.ResultOf(m_store.DeleteGoods(goods_id), kDropFailedMessage);
}

std::array<bool, 3> CategoryHistory::LastPaidLevels(const std::string& goods_id)
{
    std::array<bool, 3> paid {};
    // The LEFT JOIN keeps the latest record even when it has no rankDetail row, and the bound ? is
    // the goods id.
    const auto rows = m_store.SelectFromGoods(goods_id,
        "SELECT d.paid1,d.paid2,d.paid3 FROM <goods id> r LEFT JOIN rankDetail d ON d.goodsid = ? AND d.recordid = "
        "r.rowid ORDER BY r.rowid DESC LIMIT 1",
        { goods_id });
    if (!rows.empty())
        for (int level = 0; level < 3; ++level)
            paid[level] = rows.front().at(level) == "1";
    return paid;
}

std::vector<std::string> CategoryHistory::CsvCaptions()
{
    return { "一级排名", "二级排名", "三级排名", "销量", "价格（元）", "查询时间" };
}

std::vector<std::vector<std::string>> CategoryHistory::CsvRows(const std::string& goods_id)
{
    std::vector<std::vector<std::string>> rows;
    // The spreadsheet puts sales and price before the time, unlike the stored order; Records
    // returns a fresh vector, so its strings can be moved out.
    for (CategoryRecord& record : Records(goods_id))
        rows.push_back({ std::move(record.rank1), std::move(record.rank2), std::move(record.rank3),
            std::move(record.sales), std::move(record.price), std::move(record.time) });
    return rows;
}

} // namespace shangque
