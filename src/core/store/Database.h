#pragma once
// One SQLite database file, open for as long as the object lives (RAII over the sqlite3 C API).
// Every statement is prepared and its values are bound, never pasted into the text; a table named by
// outside data goes through QuoteTableName, which accepts decimal digits only.
//
//   Database db;
//   if (!db.Open(path, Database::OpenMode::Existing)) ... db.LastError() ...
//   db.Execute("INSERT INTO idRecord VALUES (?)", {goods_id});
//   auto rows = db.Query("SELECT keywords FROM " + *Database::QuoteTableName(goods_id));
//
// Not thread-safe by itself: the stores that share one Database guard it with their own mutex.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace shangque {

class Database {
public:
    using Row = std::vector<std::string>;
    using Rows = std::vector<Row>;

    enum class OpenMode {
        Existing, // the file must exist already
        Create, // the file is created when missing
    };

    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;

    // Opens the file and checks that it really is an SQLite database (a file of any other kind is
    // refused and left exactly as it was). Closes any connection held before.
    bool Open(const std::filesystem::path& path, OpenMode mode);
    bool IsOpen() const { return m_db != nullptr; }
    void Close();

    // Runs one statement with the values bound to its "?" parameters, in order.
    bool Execute(const std::string& sql, const std::vector<std::string>& values = {});
    // Runs one SELECT; every column comes back as text (NULL as ""). nullopt on failure.
    std::optional<Rows> Query(const std::string& sql, const std::vector<std::string>& values = {});
    bool HasTable(const std::string& name);

    // BEGIN IMMEDIATE / COMMIT / ROLLBACK.
    bool Begin();
    bool Commit();
    void Rollback();

    // The reason of the last failure (SQLite's own words, with the file name where it helps).
    const std::string& LastError() const { return m_error; }

    // A goods id as a quoted table name: "123" for 123; nullopt unless the text is one or more decimal
    // digits and nothing else.
    static std::optional<std::string> QuoteTableName(const std::string& goods_id);
    static bool IsAllDigits(const std::string& text);

private:
    bool Fail(const std::string& what);

    sqlite3* m_db = nullptr;
    std::string m_error;
};

} // namespace shangque
