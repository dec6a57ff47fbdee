#pragma once
// The competitor monitor's sample database "data.db" (SQLite): one table jiankongjilu with one row per
// sample (time, total sales, goods id, price in yuan, all as text), read back in insertion order. The
// program, its timers and the CLI may touch the file at once; each connection waits for the others.
//
//   SalesSampleStore store(DataFolder::WorkingDataPath("data.db"));
//   if (!store.Ensure(&error)) ...                       // at start: create file and table when missing
//   if (store.OpenExisting(&error)) store.Insert({time, "1234", "880001", "12.9"}, &error);
//   auto samples = store.Samples("880001");              // nullopt when the table cannot be read
//
// One object per thread; the file is shared, the object is not.
#include "store/Database.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace shangque {

struct SalesSample {
    std::string time; // shijian, YYYY-MM-DD hh:mm:ss
    std::string sales; // xiaoliang
    std::string goods_id; // baobeiid
    std::string price; // jiage, yuan

    bool operator==(const SalesSample&) const = default;
};

class SalesSampleStore {
public:
    static constexpr const char* kTableName = "jiankongjilu";
    static constexpr const char* kCreateTable
        = "CREATE TABLE jiankongjilu (shijian TEXT(30), xiaoliang TEXT(30), baobeiid TEXT(30), jiage TEXT(20))";

    explicit SalesSampleStore(std::filesystem::path file);

    const std::filesystem::path& file() const { return m_file; }

    // Opens the file, creating it (and its folder) when missing, creates the table unless a table or view of
    // that name exists, and closes it again. A file that is not an SQLite database is left untouched.
    bool Ensure(std::string* error = nullptr);
    // Opens the file without creating it.
    bool OpenExisting(std::string* error = nullptr);
    bool IsOpen() const { return m_db.IsOpen(); }
    void Close() { m_db.Close(); }

    // Needs an open store.
    bool Insert(const SalesSample& sample, std::string* error = nullptr);
    // All of them in one transaction (one disk sync): all stored, or none.
    bool InsertAll(const std::vector<SalesSample>& samples, std::string* error = nullptr);
    // The sales text of the goods item's latest sample; nullopt when it has none (or on a failure).
    std::optional<std::string> LastSales(const std::string& goods_id);
    // The goods item's samples in insertion order.
    std::optional<std::vector<SalesSample>> Samples(const std::string& goods_id);
    // Deletes every sample of the goods item.
    bool DeleteGoods(const std::string& goods_id, std::string* error = nullptr);

private:
    bool Fail(std::string* error);

    std::filesystem::path m_file;
    Database m_db;
};

} // namespace shangque
