/*
 * Keeps the ranks found by keyword lookups through a RankHistoryStore built with the keyword
 * layout. Each store writes five text values into the goods item's own table, plus an optional
 * rankDetail row tied to that record's rowid. Reads name the goods table with the "<goods id>"
 * marker, which the store replaces with the quoted id, so an id that is not all digits yields no
 * rows. Until OpenKeywordHistory succeeds, stores fail and reads come back empty.
 */
#include "store/KeywordHistory.h"

#include "store/DataFolder.h"

#include <algorithm>

namespace shangque {

namespace {

// The counts must match: 5 goods columns for the five values StoreKeywordRank passes, and 3 detail
// values (pages, natural, paid). The store fills goodsid and recordid itself.
RankHistoryLayout KeywordLayout()
{
    return { "idRecord", "varchar(20)",
        "(keywords varchar(120),ranking varchar(30),salesvolume varchar(30),price varchar(30),times varchar(30))", 5,
        "rankDetail",
        "(goodsid varchar(30),recordid integer,pages varchar(4),naturalrank varchar(30),paidrank varchar(30))", 3 };
}

// The digits of a stored place; 0 for anything else.
int PlaceOf(const std::string& text)
{
    int place = 0;
    for (char c : text) {
        // "42" gives 42, while "", "5a" and "-3" give 0. The guard returns 0 once the value passes
        // 100000000, before another digit could overflow int.
        if (c < '0' || c > '9' || place > 100000000)
            return 0;
        place = place * 10 + (c - '0');
    }
    return place;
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
    const std::string& rank, const std::string& sales, const std::string& price, const std::string& time,
    const KeywordLookupDetail* detail)
{
    std::vector<std::string> detailValues;
    // Without detail the vector stays empty and the store writes no rankDetail row.
    if (detail)
        detailValues = { std::to_string(detail->pages), detail->natural, detail->paid };
    const auto outcome = m_store.Store(goods_id, { keyword, rank, sales, price, time }, detailValues);
    // Only a Stored outcome counts as success; a bad goods id and a failed write both give the
    // store-failed message, with the store's last error as detail.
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

std::optional<KeywordPreviousLookup> KeywordHistory::PreviousLookup(
    const std::string& goods_id, const std::string& keyword)
{
    // The LEFT JOIN keeps the latest record even when it has no detail row; every detail column,
    // recordid included, then comes back as "".
    const auto rows = m_store.SelectFromGoods(goods_id,
        "SELECT r.ranking,d.pages,d.naturalrank,d.paidrank,d.recordid FROM <goods id> r LEFT JOIN rankDetail d "
        "ON d.goodsid = ? AND d.recordid = r.rowid WHERE r.keywords = ? ORDER BY r.rowid DESC LIMIT 1",
        { goods_id, keyword });
    if (rows.empty())
        return std::nullopt;
    const auto& row = rows.front();
    KeywordPreviousLookup previous;
    if (row.at(4).empty()) { // stored before details were kept: its rank is taken as a natural one
        previous.natural = PlaceOf(row.at(0));
        return previous;
    }
    // Each place is read from its own column: pages "3", natural "0" and paid "7" give 3, 0 and 7.
    previous.pages = PlaceOf(row.at(1));
    previous.natural = PlaceOf(row.at(2));
    previous.paid = PlaceOf(row.at(3));
    return previous;
}

int KeywordHistory::LastLookupPages(const std::string& goods_id)
{
    const auto kept = m_store.Select(
        "SELECT pages FROM rankDetail WHERE goodsid = ? ORDER BY rowid DESC LIMIT 1", { goods_id });
    // A kept pages count wins. "0" or unreadable text falls through to an estimate from the stored
    // ranks.
    if (!kept.empty() && PlaceOf(kept.front().at(0)) > 0)
        return PlaceOf(kept.front().at(0));
    int deepest = 0;
    for (const auto& row : m_store.SelectFromGoods(goods_id, "SELECT ranking FROM <goods id>"))
        deepest = std::max(deepest, PlaceOf(row.at(0)));
    if (deepest == 0)
        return 0;
    constexpr int kPageSize = 499, kMaxPages = 6;
    // Rounds up to whole pages and caps at kMaxPages: a deepest rank of 1000 gives (1000+498)/499
    // = 3 pages, and 4000 gives 9, capped to 6.
    return std::min((deepest + kPageSize - 1) / kPageSize, kMaxPages);
}

std::vector<std::string> KeywordHistory::CsvCaptions()
{
    return { "关键词", "排名", "销量", "价格", "时间" };
}

std::vector<std::vector<std::string>> KeywordHistory::CsvRows(const std::string& goods_id)
{
    std::vector<std::vector<std::string>> rows;
    // The columns follow CsvCaptions' order: keyword, rank, sales, price, time.
    for (KeywordRecord& record : AllRecords(goods_id))
        rows.push_back({ std::move(record.keyword), std::move(record.ranking), std::move(record.sales),
            std::move(record.price), std::move(record.time) });
    return rows;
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
    // A failed drop arrives as false, with the reason in the store's last error.
    return m_store.ResultOf(m_store.DeleteGoods(goods_id), kDropFailedMessage);
}

} // namespace shangque
