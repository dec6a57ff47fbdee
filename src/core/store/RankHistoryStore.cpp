/*
 * Holds one Database behind a mutex, for a history laid out by RankHistoryLayout: an id table of
 * goods ids, one table per goods id and an optional detail table. Open runs first. It creates a
 * missing file from an empty template made beside it and linked into place, refuses a file whose
 * header is not SQLite's, then adds a missing id table, detail table and index. Every member that
 * touches the database takes the mutex and records failures in m_error. LastError copies m_error
 * out under the same lock, and ResultOf and OpenWithMessages attach it as detail.
 */
#include "store/RankHistoryStore.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace shangque {

namespace {

constexpr const char* kGoodsTableMarker = "<goods id>";

// Each match is replaced, and the search resumes after the inserted name: "FROM <goods id> r" with
// "\"123\"" becomes FROM "123" r.
std::string ReplaceMarker(std::string sql, const std::string& table)
{
    for (std::size_t at = sql.find(kGoodsTableMarker); at != std::string::npos;
         at = sql.find(kGoodsTableMarker, at + table.size()))
        sql.replace(at, std::strlen(kGoodsTableMarker), table);
    return sql;
}

// Indirection that lets SetLinkForTesting substitute link; it is one global shared by every store.
RankHistoryStore::LinkFunction g_link = &::link;

// True for a file with bytes that do not start like an SQLite database.
bool IsForeignFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be read is not called foreign; the later Database::Open reports its
    // failure instead.
    if (!in)
        return false;
    char header[16] = {};
    in.read(header, sizeof header);
    const std::streamsize got = in.gcount();
    if (got == 0)
        return false; // an empty file: becomes an empty history
    static const char kSqliteHeader[16] = { 'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', 0 };
    // A file of 1 to 15 bytes is foreign, and so is any file whose first 16 bytes differ from
    // SQLite's file header.
    return got < 16 || std::memcmp(header, kSqliteHeader, sizeof kSqliteHeader) != 0;
}

} // namespace

void RankHistoryStore::SetLinkForTesting(LinkFunction link)
{
    g_link = link ? link : &::link;
}

std::string RankHistoryStore::ForeignFileMessage(const std::filesystem::path& file)
{
    const std::string name = file.filename().string();
    return "“" + name + "”不是本软件能读取的历史记录文件（可能是其他软件留下的），本软件没有改动它。"
           "请把它移到别的文件夹或改名，再重新打开本软件，就会新建“" + name + "”。";
}

RankHistoryStore::RankHistoryStore(RankHistoryLayout layout, std::filesystem::path file)
    : m_layout(std::move(layout))
    , m_file(std::move(file))
{
}

bool RankHistoryStore::WriteTemplate()
{
    std::error_code ec;
    if (m_file.has_parent_path())
        std::filesystem::create_directories(m_file.parent_path(), ec);
    // The empty database is made beside the file and then linked into place, so that neither a crash nor
    // another process creating the file at the same moment leaves a half-made or replaced file.
    const std::filesystem::path temp = m_file.string() + ".new-" + std::to_string(::getpid());
    std::filesystem::remove(temp, ec);
    bool made = false;
    {
        // The inner scope closes the temp database before it is linked or renamed, so the placed
        // file is complete.
        Database db;
        made = db.Open(temp, Database::OpenMode::Create)
            && db.Execute(
                "CREATE TABLE " + m_layout.id_table + " (" + m_layout.id_table + " " + m_layout.id_column_type + ")");
        if (!made)
            m_error = db.LastError();
    }
    if (made)
        made = PlaceTemplate(temp);
    std::filesystem::remove(temp, ec);
    return made;
}

bool RankHistoryStore::PlaceTemplate(const std::filesystem::path& temp)
{
    // link fails with EEXIST instead of replacing an existing file, which makes the placement
    // exclusive.
    if (g_link(temp.c_str(), m_file.c_str()) == 0)
        return true;
    if (errno == EEXIST)
        return true; // someone else made it in the meantime: theirs is kept
    // Only errors meaning that the file system cannot make this hard link go on to the fallback;
    // any other error is reported.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EXDEV && errno != EMLINK
        && errno != ENOSYS) {
        m_error = m_file.string() + ": " + std::strerror(errno);
        return false;
    }
    // No hard links here (FAT, exFAT, some network shares): the name is claimed by an exclusive create,
    // so a file made meanwhile by another process is never replaced, and the finished database is then
    // renamed over the empty claim.
    const int claim = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (claim < 0) {
        if (errno == EEXIST)
            return true;
        m_error = m_file.string() + ": " + std::strerror(errno);
        return false;
    }
    ::close(claim);
    std::error_code ec;
    std::filesystem::rename(temp, m_file, ec);
    if (ec) {
        m_error = m_file.string() + ": " + ec.message();
        return false; // the empty claim stays: it opens as an empty history
    }
    return true;
}

RankHistoryStore::OpenOutcome RankHistoryStore::Open(bool* template_failed)
{
    std::lock_guard lock(m_mutex);
    if (template_failed)
        *template_failed = false;
    if (m_db.IsOpen())
        return OpenOutcome::Opened;
    std::error_code ec;
    bool template_ok = true;
    if (!std::filesystem::exists(m_file, ec))
        template_ok = WriteTemplate();
    else if (IsForeignFile(m_file)) {
        m_error = m_file.string() + ": not an SQLite database";
        return OpenOutcome::Foreign; // never opened, so never changed
    }
    if (template_failed)
        *template_failed = !template_ok;
    if (!m_db.Open(m_file, Database::OpenMode::Existing)) {
        m_error = m_db.LastError();
        // A template failure that leaves the file unopenable is reported as TemplateFailed. If
        // another process's file opens anyway, the result is Opened with template_failed set.
        return template_ok ? OpenOutcome::Failed : OpenOutcome::TemplateFailed;
    }
    // A database without the goods-id table (an empty file, say) gets it, so that stores can work.
    m_db.Execute("CREATE TABLE IF NOT EXISTS " + m_layout.id_table + " (" + m_layout.id_table + " "
        + m_layout.id_column_type + ")");
    if (!m_layout.detail_table.empty()) {
        m_db.Execute("CREATE TABLE IF NOT EXISTS " + m_layout.detail_table + " " + m_layout.detail_columns);
        // every lookup reads a goods item's details: an index keeps that from scanning the whole history
        m_db.Execute("CREATE INDEX IF NOT EXISTS " + m_layout.detail_table + "ByGoods ON " + m_layout.detail_table
            + " (goodsid, recordid)");
    }
    return OpenOutcome::Opened;
}

HistoryResult RankHistoryStore::OpenWithMessages(const char* failedMessage, const char* templateFailedMessage)
{
    bool template_failed = false;
    const auto outcome = Open(&template_failed);
    HistoryResult result;
    result.ok = outcome == OpenOutcome::Opened;
    // The template message can come with any outcome, so after a failed template and a failed open
    // both messages are shown.
    if (template_failed && templateFailedMessage)
        result.messages.emplace_back(templateFailedMessage);
    if (outcome == OpenOutcome::Foreign) {
        result.foreign = true;
        result.messages.push_back(ForeignFileMessage(m_file));
        result.detail = LastError();
    } else if (!result.ok) {
        result.messages.emplace_back(failedMessage);
        result.detail = LastError();
    }
    return result;
}

HistoryResult RankHistoryStore::ResultOf(bool ok, const char* failedMessage) const
{
    HistoryResult result;
    result.ok = ok;
    if (!ok) {
        result.messages.emplace_back(failedMessage);
        result.detail = LastError();
    }
    return result;
}

bool RankHistoryStore::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_db.IsOpen();
}

RankHistoryStore::StoreOutcome RankHistoryStore::Store(
    const std::string& goods_id, const std::vector<std::string>& values, const std::vector<std::string>& detail)
{
    std::lock_guard lock(m_mutex);
    const auto table = Database::QuoteTableName(goods_id);
    if (!table) {
        m_error = "goods id \"" + goods_id + "\" is not made of digits only";
        return StoreOutcome::BadGoodsId;
    }
    // A wrong value count is refused before any transaction starts, for example four values for a
    // five-column layout.
    if (!m_db.IsOpen() || values.size() != m_layout.column_count || !m_db.Begin()) {
        m_error = m_db.IsOpen() ? m_db.LastError() : "database not open";
        return StoreOutcome::Failed;
    }
    bool ok = true;
    // The goods table and its id-table entry are made in the same transaction as the first row, so
    // a rollback leaves neither.
    if (!m_db.HasTable(goods_id)) {
        ok = m_db.Execute("CREATE TABLE " + *table + " " + m_layout.goods_columns)
            && m_db.Execute("INSERT INTO " + m_layout.id_table + " VALUES (?)", { goods_id });
    }
    if (ok) {
        std::string marks = "?";
        for (std::size_t i = 1; i < values.size(); ++i)
            marks += ",?";
        ok = m_db.Execute("INSERT INTO " + *table + " VALUES (" + marks + ")", values);
    }
    if (ok && !detail.empty()) {
        // last_insert_rowid() is the rowid of the goods row just inserted, which is how a detail
        // row points at its record, so it must follow that insert. Three detail values give
        // "?,last_insert_rowid(),?,?,?", bound to goods_id and then the three values.
        std::string marks = "?,last_insert_rowid()";
        for (std::size_t i = 0; i < detail.size(); ++i)
            marks += ",?";
        std::vector<std::string> row { goods_id };
        row.insert(row.end(), detail.begin(), detail.end());
        // A detail row fails the whole store when the layout has no detail table or the count
        // differs.
        ok = !m_layout.detail_table.empty() && detail.size() == m_layout.detail_count
            && m_db.Execute("INSERT INTO " + m_layout.detail_table + " VALUES (" + marks + ")", row);
    }
    if (ok) {
        ok = m_db.Commit();
    }
    if (!ok) {
        m_error = m_db.LastError();
        // Rolling back undoes the new table, the id entry and the row together.
        m_db.Rollback();
        return StoreOutcome::Failed;
    }
    return StoreOutcome::Stored;
}

std::vector<std::string> RankHistoryStore::GoodsIds()
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> ids;
    if (!m_db.IsOpen())
        return ids;
    // rowid order lists the ids in the order their tables were first made.
    auto rows = m_db.Query("SELECT " + m_layout.id_table + " FROM " + m_layout.id_table + " ORDER BY rowid");
    if (!rows) {
        m_error = m_db.LastError();
        return ids;
    }
    for (auto& row : *rows)
        ids.push_back(std::move(row.at(0)));
    return ids;
}

Database::Rows RankHistoryStore::SelectFromGoods(
    const std::string& goods_id, const std::string& sql, const std::vector<std::string>& values)
{
    std::lock_guard lock(m_mutex);
    const auto table = Database::QuoteTableName(goods_id);
    // A bad id and a closed database both return no rows without setting m_error, which looks the
    // same as an empty table.
    if (!table || !m_db.IsOpen())
        return {};
    auto rows = m_db.Query(ReplaceMarker(sql, *table), values);
    if (!rows) {
        m_error = m_db.LastError();
        return {};
    }
    return std::move(*rows);
}

Database::Rows RankHistoryStore::Select(const std::string& sql, const std::vector<std::string>& values)
{
    std::lock_guard lock(m_mutex);
    if (!m_db.IsOpen())
        return {};
    auto rows = m_db.Query(sql, values);
    if (!rows) {
        m_error = m_db.LastError();
        return {};
    }
    return std::move(*rows);
}

bool RankHistoryStore::DeleteGoods(const std::string& goods_id)
{
    std::lock_guard lock(m_mutex);
    const auto table = Database::QuoteTableName(goods_id);
    if (!table) {
        m_error = "goods id \"" + goods_id + "\" is not made of digits only";
        return false;
    }
    // A goods id listed without its table (left by an older file) can still be removed from the list.
    const bool ok = m_db.IsOpen() && m_db.Begin() && m_db.Execute("DROP TABLE IF EXISTS " + *table)
        && m_db.Execute("DELETE FROM " + m_layout.id_table + " WHERE " + m_layout.id_table + " = ?", { goods_id })
        && (m_layout.detail_table.empty()
            || m_db.Execute("DELETE FROM " + m_layout.detail_table + " WHERE goodsid = ?", { goods_id }))
        && m_db.Commit();
    if (!ok) {
        m_error = m_db.IsOpen() ? m_db.LastError() : "database not open";
        m_db.Rollback();
    }
    return ok;
}

std::string RankHistoryStore::LastError() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

} // namespace shangque
