#pragma once
// The category rank history, "ListRanking.mdb" in the data folder: every category rank lookup adds one
// record (level-1, level-2 and level-3 rank, time, sales, price) to the goods item's own table, and the
// table IDrecord lists the goods ids that have one.
//
//   CategoryHistory history;                // the data folder's file; tests pass a path
//   history.OpenCategoryHistory();
//   history.StoreCategoryRank("456", "35", "", "", "2017-12-05 09:03:07", "100", "12.9");  // any thread
//   for (auto& id : history.GoodsIds()) ... history.Records(id) ...
//
// Lookup workers store while the window reads: every call is safe from any thread.
#include "store/HistoryResult.h"
#include "store/RankHistoryStore.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace shangque {

struct CategoryRecord {
    std::string rank1;
    std::string rank2;
    std::string rank3;
    std::string time;
    std::string sales;
    std::string price;
};

class CategoryHistory {
public:
    static constexpr const char* kFileName = "ListRanking.mdb";

    explicit CategoryHistory(std::filesystem::path file = DefaultPath());
    static std::filesystem::path DefaultPath();

    // Writes the empty database when the file is missing (a failed write is not reported by itself) and
    // opens the connection. A file that is not a database is refused and left as it is.
    HistoryResult OpenCategoryHistory();
    bool IsOpen() const;

    // With `paid`, whether each level's rank was a paid hit is kept beside the record (table rankDetail), so
    // that the next lookup compares a paid place only with a paid one.
    HistoryResult StoreCategoryRank(const std::string& goods_id, const std::string& rank1, const std::string& rank2,
        const std::string& rank3, const std::string& time, const std::string& sales, const std::string& price,
        const std::array<bool, 3>* paid = nullptr);

    std::vector<std::string> GoodsIds();
    // The records of a goods item, in the order they were stored.
    std::vector<CategoryRecord> Records(const std::string& goods_id);
    // The latest record of a goods item; none when it has none (or the history cannot be read).
    std::optional<CategoryRecord> LastRecord(const std::string& goods_id);
    // Removes the goods item's table and its IDrecord record.
    // Which ranks of the latest record were paid hits; all false for a record stored without that.
    std::array<bool, 3> LastPaidLevels(const std::string& goods_id);
    HistoryResult DeleteGoods(const std::string& goods_id);
    // The goods item's whole history as a spreadsheet table (the CLI's --export and the window's "导出CSV").
    static std::vector<std::string> CsvCaptions();
    std::vector<std::vector<std::string>> CsvRows(const std::string& goods_id);

    const std::filesystem::path& File() const { return m_store.File(); }

    static constexpr const char* kOpenFailedMessage = "数据库链接失败，请关闭再开。";
    // What the window adds when it still finds no connection.
    static constexpr const char* kWindowOpenFailedMessage = "链接数据库失败，请关闭再开。";
    static constexpr const char* kStoreFailedMessage = "写入数据库失败，请关闭再开。";
    static constexpr const char* kDropFailedMessage = "删除表内数据失败，请关闭再开。";

private:
    RankHistoryStore m_store;
};

} // namespace shangque
