/*
 * Wraps one sqlite3 connection. Open sets up the handle and probes it. Execute and Query share the
 * file-local Prepare, which compiles exactly one statement and binds every value as text. Fail
 * stores each error in m_error, adding SQLite's message while a handle exists. Begin, Commit and
 * Rollback are plain statements on the same handle, so a caller grouping writes calls them around
 * its Execute calls. Moves hand the handle over and leave the source closed, so only one object
 * closes it.
 */
#include "store/Database.h"

#include <memory>
#include <sqlite3.h>

namespace shangque {

namespace {

// Finalizes a prepared statement on every return path of Prepare, Execute and Query, including
// early returns after preparation.
struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// How long a statement waits for another connection (the CLI and the window share the files).
constexpr int kBusyTimeoutMs = 5000;

// Accepts the text left after the first statement only when it holds spaces, tabs, line ends or
// semicolons; "SELECT 1; " passes, "SELECT 1; DROP TABLE x" does not. A null pointer counts as
// blank.
bool OnlyBlanks(const char* text)
{
    for (; text && *text; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n' && *text != ';')
            return false;
    }
    return true;
}

} // namespace

Database::~Database()
{
    Close();
}

Database::Database(Database&& other) noexcept
    : m_db(other.m_db)
    , m_error(std::move(other.m_error))
{
    other.m_db = nullptr;
}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        // The connection held before the move is closed first; otherwise overwriting m_db would
        // leave it open with no owner.
        Close();
        m_db = other.m_db;
        m_error = std::move(other.m_error);
        other.m_db = nullptr;
    }
    return *this;
}

bool Database::Open(const std::filesystem::path& path, OpenMode mode)
{
    Close();
    m_error.clear();
    // FULLMUTEX serializes use of the handle inside SQLite; without CREATE a missing file fails
    // here instead of being made empty.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    if (mode == OpenMode::Create)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.string().c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still hand back a handle that carries the message, and it must be
        // closed; with no handle, only the result code can be described.
        m_error = path.string() + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);
    // SQLite reads the header only on the first statement: a file of another kind shows up here, before
    // anything could be written to it.
    if (!Query("SELECT count(*) FROM sqlite_master")) {
        // Query has already put SQLite's reason in m_error, so the file name goes in front, and
        // the handle is dropped so that IsOpen reports false.
        m_error = path.string() + ": " + m_error;
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    return true;
}

void Database::Close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool Database::Fail(const std::string& what)
{
    m_error = what;
    if (m_db) {
        m_error += ": ";
        m_error += sqlite3_errmsg(m_db);
    }
    return false;
}

namespace {

// Prepares `sql` (exactly one statement) and binds `values` as text. Null on failure.
StatementPtr Prepare(sqlite3* db, const std::string& sql, const std::vector<std::string>& values)
{
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, &tail) != SQLITE_OK)
        return nullptr;
    StatementPtr statement(raw);
    if (!statement || !OnlyBlanks(tail))
        return nullptr;
    // A count mismatch is refused rather than leaving parameters unbound or ignoring extra values;
    // "INSERT ... VALUES (?)" with two values fails.
    if (sqlite3_bind_parameter_count(raw) != static_cast<int>(values.size()))
        return nullptr;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Parameters are numbered from 1, and SQLITE_TRANSIENT makes SQLite copy each string.
        if (sqlite3_bind_text(
                raw, static_cast<int>(i + 1), values[i].data(), static_cast<int>(values[i].size()), SQLITE_TRANSIENT)
            != SQLITE_OK)
            return nullptr;
    }
    return statement;
}

} // namespace

bool Database::Execute(const std::string& sql, const std::vector<std::string>& values)
{
    if (!m_db)
        return Fail("database not open");
    StatementPtr statement = Prepare(m_db, sql, values);
    if (!statement)
        return Fail("cannot prepare \"" + sql + "\"");
    int rc;
    // Any rows are stepped past and dropped; only the final code decides success.
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) { }
    if (rc != SQLITE_DONE)
        return Fail("\"" + sql + "\" failed");
    return true;
}

std::optional<Database::Rows> Database::Query(const std::string& sql, const std::vector<std::string>& values)
{
    if (!m_db) {
        Fail("database not open");
        return std::nullopt;
    }
    StatementPtr statement = Prepare(m_db, sql, values);
    if (!statement) {
        Fail("cannot prepare \"" + sql + "\"");
        return std::nullopt;
    }
    Rows rows;
    const int columns = sqlite3_column_count(statement.get());
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        Row row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), c));
            const int size = sqlite3_column_bytes(statement.get(), c);
            row.emplace_back(text ? std::string(text, static_cast<std::size_t>(size)) : std::string());
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        Fail("\"" + sql + "\" failed");
        return std::nullopt;
    }
    return rows;
}

bool Database::HasTable(const std::string& name)
{
    auto rows = Query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", { name });
    // A failed query and a missing table both give false.
    return rows && !rows->empty();
}

bool Database::Begin()
{
    // IMMEDIATE takes the write lock at once, so a competing writer waits here, up to the busy
    // timeout, rather than partway through the grouped statements.
    return Execute("BEGIN IMMEDIATE");
}

bool Database::Commit()
{
    return Execute("COMMIT");
}

void Database::Rollback()
{
    // Rolls back only while a transaction is open (autocommit off), so a call after a failed Begin
    // or a finished Commit does nothing. Its result is ignored.
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Database::IsAllDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::optional<std::string> Database::QuoteTableName(const std::string& goods_id)
{
    if (!IsAllDigits(goods_id))
        return std::nullopt;
    return "\"" + goods_id + "\"";
}

} // namespace shangque
