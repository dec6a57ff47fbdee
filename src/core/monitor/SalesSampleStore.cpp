/*
 * Wraps one Database connection to the sample file. Ensure uses a connection of its own to make
 * the file and table and lets it close on return. OpenExisting opens the member connection that
 * Insert, InsertAll, LastSales, Samples and DeleteGoods all use, so OpenExisting must succeed
 * before those run. Failures on the member connection report its last error through Fail.
 */
#include "monitor/SalesSampleStore.h"

#include "store/DataFolder.h"

#include <system_error>

namespace shangque {

SalesSampleStore::SalesSampleStore(std::filesystem::path file)
    : m_file(std::move(file))
{
}

bool SalesSampleStore::Fail(std::string* error)
{
    // Reads m_db's error only, so it serves the member connection, never Ensure's local one.
    if (error)
        *error = m_db.LastError();
    return false;
}

bool SalesSampleStore::Ensure(std::string* error)
{
    if (!DataFolder::EnsureParentOf(m_file)) {
        if (error)
            *error = m_file.parent_path().string() + ": cannot be created";
        return false;
    }
    Database db;
    if (!db.Open(m_file, Database::OpenMode::Create)) {
        if (error)
            *error = db.LastError();
        return false;
    }
    const auto found
        = db.Query("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?", { kTableName });
    if (!found || (found->empty() && !db.Execute(kCreateTable))) {
        if (error)
            *error = db.LastError();
        return false;
    }
    return true;
}

bool SalesSampleStore::OpenExisting(std::string* error)
{
    std::error_code ec;
    // Checked first so a missing file is reported instead of being created; the error-code
    // overload does not throw.
    if (!std::filesystem::is_regular_file(m_file, ec)) {
        if (error)
            *error = m_file.string() + ": no such database";
        return false;
    }
    return m_db.Open(m_file, Database::OpenMode::Existing) || Fail(error);
}

bool SalesSampleStore::Insert(const SalesSample& sample, std::string* error)
{
    return m_db.Execute("INSERT INTO jiankongjilu (shijian, xiaoliang, baobeiid, jiage) VALUES (?, ?, ?, ?)",
               { sample.time, sample.sales, sample.goods_id, sample.price })
        || Fail(error);
}

bool SalesSampleStore::InsertAll(const std::vector<SalesSample>& samples, std::string* error)
{
    // One failing insert rolls back the earlier ones, so the batch lands whole or not at all.
    if (!m_db.Begin())
        return Fail(error);
    for (const SalesSample& sample : samples) {
        if (!Insert(sample, error)) {
            m_db.Rollback();
            return false;
        }
    }
    if (!m_db.Commit()) {
        // Fail runs before Rollback so `error` holds the commit's failure.
        Fail(error);
        m_db.Rollback();
        return false;
    }
    return true;
}

std::optional<std::string> SalesSampleStore::LastSales(const std::string& goods_id)
{
    const auto rows
        = m_db.Query("SELECT xiaoliang FROM jiankongjilu WHERE baobeiid = ? ORDER BY rowid DESC LIMIT 1", { goods_id });
    if (!rows || rows->empty() || rows->front().empty())
        return std::nullopt;
    return rows->front().front();
}

std::optional<std::vector<SalesSample>> SalesSampleStore::Samples(const std::string& goods_id)
{
    const auto rows = m_db.Query(
        "SELECT shijian, xiaoliang, baobeiid, jiage FROM jiankongjilu WHERE baobeiid = ? ORDER BY rowid", { goods_id });
    if (!rows)
        return std::nullopt;
    std::vector<SalesSample> samples;
    samples.reserve(rows->size());
    for (const Database::Row& row : *rows)
        if (row.size() == 4)
            samples.push_back({ row[0], row[1], row[2], row[3] });
    return samples;
}

bool SalesSampleStore::DeleteGoods(const std::string& goods_id, std::string* error)
{
    return m_db.Execute("DELETE FROM jiankongjilu WHERE baobeiid = ?", { goods_id }) || Fail(error);
}

} // namespace shangque
