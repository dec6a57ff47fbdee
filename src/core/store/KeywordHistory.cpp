#include "store/KeywordHistory.h"

#include "store/DataFolder.h"

namespace shangque {

namespace {

RankHistoryLayout KeywordLayout()
{
    return { "idRecord", "varchar(20)",
        "(keywords varchar(120),ranking varchar(30),salesvolume varchar(30),price varchar(30),times varchar(30))", 5 };
}

} // namespace

KeywordHistory::KeywordHistory(std::filesystem::path file)
    : m_store(KeywordLayout(), std::move(file))
{
}

std::filesystem::path KeywordHistory::DefaultPath()
{
    return DataFolder::File(kFileName);
}

HistoryResult KeywordHistory::OpenKeywordHistory()
{
    return m_store.OpenWithMessages(kOpenFailedMessage, kTemplateFailedMessage);
}

bool KeywordHistory::IsOpen() const
{
    return m_store.IsOpen();
}

HistoryResult KeywordHistory::StoreKeywordRank(const std::string& goods_id, const std::string& keyword,
    const std::string& rank, const std::string& sales, const std::string& price, const std::string& time)
{
    const auto outcome = m_store.Store(goods_id, { keyword, rank, sales, price, time });
    return m_store.ResultOf(outcome == RankHistoryStore::StoreOutcome::Stored, kStoreFailedMessage);
}

std::vector<std::string> KeywordHistory::GoodsIds()
{
    return m_store.GoodsIds();
}

std::vector<std::string> KeywordHistory::Keywords(const std::string& goods_id)
{
    std::vector<std::string> keywords;
    for (auto& row : m_store.SelectFromGoods(goods_id, "SELECT DISTINCT keywords FROM <goods id>"))
        keywords.push_back(std::move(row.at(0)));
    return keywords;
}

std::vector<KeywordRecord> KeywordHistory::Records(const std::string& goods_id, const std::string& keyword)
{
    std::vector<KeywordRecord> records;
    const auto rows = m_store.SelectFromGoods(goods_id,
        "SELECT keywords,ranking,salesvolume,price,times FROM <goods id> WHERE keywords = ? ORDER BY rowid",
        { keyword });
    for (const auto& row : rows)
        records.push_back({ row.at(0), row.at(1), row.at(2), row.at(3), row.at(4) });
    return records;
}

std::optional<KeywordRecord> KeywordHistory::LastRecord(const std::string& goods_id, const std::string& keyword)
{
    const auto rows = m_store.SelectFromGoods(goods_id,
        "SELECT keywords,ranking,salesvolume,price,times FROM <goods id> WHERE keywords = ? ORDER BY rowid DESC "
        "LIMIT 1",
        { keyword });
    if (rows.empty())
        return std::nullopt;
    const auto& row = rows.front();
    return KeywordRecord { row.at(0), row.at(1), row.at(2), row.at(3), row.at(4) };
}

std::vector<KeywordRecord> KeywordHistory::AllRecords(const std::string& goods_id)
{
    std::vector<KeywordRecord> records;
    const auto rows = m_store.SelectFromGoods(
        goods_id, "SELECT keywords,ranking,salesvolume,price,times FROM <goods id> ORDER BY rowid");
    for (const auto& row : rows)
        records.push_back({ row.at(0), row.at(1), row.at(2), row.at(3), row.at(4) });
    return records;
}

HistoryResult KeywordHistory::DeleteGoods(const std::string& goods_id)
{
    return m_store.ResultOf(m_store.DeleteGoods(goods_id), kDropFailedMessage);
}

} // namespace shangque
