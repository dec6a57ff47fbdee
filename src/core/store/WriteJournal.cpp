/*
 * Keeps the journal of backend writes in a SQLite table, each call opening its own connection
 * under one process-wide mutex. Begin inserts entries as pending in one transaction and stores
 * their row ids in them; Finish later sets the result of those ids; Read lists rows for the
 * journal window, where Captions and Cells give the columns in the same order.
 */
#include "store/WriteJournal.h"

#include "store/DataFolder.h"
#include "store/Database.h"
#include "util/TimeText.h"

#include <mutex>

namespace shangque {

namespace {

// Shared by every WriteJournal object, so two objects in one process never use the file at once.
std::mutex g_journalMutex;

constexpr const char* kCreate = "CREATE TABLE IF NOT EXISTS journal (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                "time TEXT NOT NULL, shop TEXT, tool TEXT, plan_id TEXT, plan_name TEXT, "
                                "goods_id TEXT, keyword TEXT, old_value TEXT, new_value TEXT, result TEXT)";

// Creates the folder, the file and the table when missing, so Begin and Finish work on a fresh
// data folder; on failure the reason goes to error.
bool OpenJournal(Database& db, const std::filesystem::path& file, std::string& error)
{
    if (!DataFolder::EnsureParentOf(file)) {
        error = "无法创建文件夹 " + file.parent_path().string();
        return false;
    }
    if (!db.Open(file, Database::OpenMode::Create) || !db.Execute(kCreate)) {
        error = db.LastError();
        return false;
    }
    return true;
}

} // namespace

std::string JournalEntry::Target() const
{
    std::string text;
    // Empty parts are skipped and the rest joined with " / ", so an entry with only a keyword
    // gives "关键词 女鞋" with no separator.
    auto add = [&text](const std::string& part) {
        if (part.empty())
            return;
        if (!text.empty())
            text += " / ";
        text += part;
    };
    if (!plan_id.empty())
        add("计划 " + plan_id + (plan_name.empty() ? "" : " " + plan_name));
    if (!goods_id.empty())
        add("宝贝 " + goods_id);
    if (!keyword.empty())
        add("关键词 " + keyword);
    return text;
}

std::string JournalResultText(bool ok, const std::string& reason)
{
    return ok ? std::string("成功") : "失败：" + reason;
}

WriteJournal::WriteJournal()
    : m_file(DataFolder::File(kFileName))
{
}

WriteJournal::WriteJournal(std::filesystem::path file)
    : m_file(std::move(file))
{
}

bool WriteJournal::Begin(std::vector<JournalEntry>& entries)
{
    std::lock_guard lock(g_journalMutex);
    m_error.clear();
    Database db;
    if (!OpenJournal(db, m_file, m_error))
        return false;
    if (!db.Begin()) {
        m_error = db.LastError();
        return false;
    }
    // One timestamp for the whole batch, so the entries of one write share a time unless the
    // caller set their own.
    const std::string now = FormatDateTime(LocalNow());
    for (JournalEntry& entry : entries) {
        if (entry.time.empty())
            entry.time = now;
        entry.result = kPendingResult;
        const bool ok = db.Execute("INSERT INTO journal (time, shop, tool, plan_id, plan_name, goods_id, keyword, "
                                   "old_value, new_value, result) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            { entry.time, entry.shop, entry.tool, entry.plan_id, entry.plan_name, entry.goods_id, entry.keyword,
                entry.old_value, entry.new_value, entry.result });
        // The id is read right after each insert on the same connection and in the same
        // transaction, so it is that row's id.
        const auto id = ok ? db.Query("SELECT last_insert_rowid()") : std::nullopt;
        if (!id || id->empty() || id->front().empty()) {
            m_error = db.LastError();
            // Rolling back undoes every insert of the batch; the entries in memory keep the time
            // and pending result already set, and the ids of those inserted before the failure.
            db.Rollback();
            return false;
        }
        entry.id = std::stoll(id->front().front());
    }
    if (!db.Commit()) {
        m_error = db.LastError();
        db.Rollback();
        return false;
    }
    return true;
}

bool WriteJournal::Finish(const std::vector<JournalEntry>& entries, const std::string& result)
{
    std::lock_guard lock(g_journalMutex);
    m_error.clear();
    Database db;
    if (!OpenJournal(db, m_file, m_error))
        return false;
    bool ok = db.Begin();
    // Once a step fails, ok stays false and no further update runs; the rollback below then
    // discards any updates already made.
    for (const JournalEntry& entry : entries)
        ok = ok && db.Execute("UPDATE journal SET result = ? WHERE id = ?", { result, std::to_string(entry.id) });
    ok = ok && db.Commit();
    if (!ok) {
        m_error = db.LastError();
        db.Rollback();
    }
    return ok;
}

std::optional<std::vector<JournalEntry>> WriteJournal::Read(const std::string& sinceDate)
{
    std::lock_guard lock(g_journalMutex);
    m_error.clear();
    std::vector<JournalEntry> entries;
    std::error_code missing;
    // A missing file reads as an empty journal, and Read does not create it.
    if (!std::filesystem::exists(m_file, missing))
        return entries;
    Database db;
    // Opening an existing file and then creating the table if absent means a file without the
    // table gives an empty list rather than a query failure.
    if (!db.Open(m_file, Database::OpenMode::Existing) || !db.Execute(kCreate)) {
        m_error = db.LastError();
        return std::nullopt;
    }
    // Times are text "YYYY-MM-DD hh:mm:ss", so comparing them with a "YYYY-MM-DD" date keeps every
    // row of that day and later; the default "" keeps all rows.
    const auto rows = db.Query("SELECT id, time, shop, tool, plan_id, plan_name, goods_id, keyword, old_value, "
                               "new_value, result FROM journal WHERE time >= ? ORDER BY id DESC",
        { sinceDate });
    if (!rows) {
        m_error = db.LastError();
        return std::nullopt;
    }
    for (const Database::Row& row : *rows) {
        // Rows with fewer than the eleven selected columns are skipped.
        if (row.size() < 11)
            continue;
        JournalEntry entry;
        entry.id = std::stoll(row[0]);
        entry.time = row[1];
        entry.shop = row[2];
        entry.tool = row[3];
        entry.plan_id = row[4];
        entry.plan_name = row[5];
        entry.goods_id = row[6];
        entry.keyword = row[7];
        entry.old_value = row[8];
        entry.new_value = row[9];
        entry.result = row[10];
        entries.push_back(std::move(entry));
    }
    return entries;
}

const std::vector<std::string>& WriteJournal::Captions()
{
    // This order must match the order of Cells, column for column.
    static const std::vector<std::string> captions { "时间", "店铺", "操作", "对象", "原值", "新值", "结果" };
    return captions;
}

std::vector<std::string> WriteJournal::Cells(const JournalEntry& entry)
{
    return { entry.time, entry.shop, entry.tool, entry.Target(), entry.old_value, entry.new_value, entry.result };
}

} // namespace shangque
