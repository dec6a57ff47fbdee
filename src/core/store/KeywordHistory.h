#pragma once
// The keyword rank history, "Keywords.mdb" in the data folder: every rank that a keyword lookup finds
// is kept in the goods item's own table (keyword, rank, sales, price, time), and the table idRecord
// lists the goods ids that have one.
//
//   KeywordHistory history;                 // the data folder's file; tests pass a path
//   history.OpenKeywordHistory();           // at start; again when a window finds it closed
//   history.StoreKeywordRank("123", "连衣裙", "5", "100", "12.9", "2017-12-05 09:03:07");  // any thread
//   for (auto& id : history.GoodsIds()) ... history.Keywords(id) ... history.Records(id, keyword)
//
// Lookup workers store while the window reads: every call is safe from any thread.
#include "store/HistoryResult.h"
#include "store/RankHistoryStore.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace shangque {

struct KeywordRecord {
    std::string keyword;
    std::string ranking;
    std::string sales;
    std::string price;
    std::string time;
};

// What a record alone does not say about its lookup, kept beside it (table rankDetail): how many pages
// were read, and the goods item's last natural and last paid place on them ("0": no hit of that kind).
// A paid slot and a natural rank are different things: each is compared only with its own kind.
struct KeywordLookupDetail {
    int pages = 0;
    std::string natural;
    std::string paid;
};

// The last record of a keyword as the next lookup compares with it.
struct KeywordPreviousLookup {
    int natural = 0;   // its natural place; 0: not on its pages
    int paid = 0;      // its paid place; 0: none (or not known: a record stored before details were kept)
    int pages = 0;     // pages that lookup read; 0: not known
};

class KeywordHistory {
public:
    static constexpr const char* kFileName = "Keywords.mdb";

    explicit KeywordHistory(std::filesystem::path file = DefaultPath());
    static std::filesystem::path DefaultPath();

    // Writes the empty database when the file is missing and opens the connection (once; later calls
    // find it open). A file that is not a database is refused and left as it is.
    HistoryResult OpenKeywordHistory();
    bool IsOpen() const;

    HistoryResult StoreKeywordRank(const std::string& goods_id, const std::string& keyword, const std::string& rank,
        const std::string& sales, const std::string& price, const std::string& time,
        const KeywordLookupDetail* detail = nullptr);

    std::vector<std::string> GoodsIds();
    // The distinct keywords of a goods item.
    std::vector<std::string> Keywords(const std::string& goods_id);
    // The records of one keyword, in the order they were stored.
    std::vector<KeywordRecord> Records(const std::string& goods_id, const std::string& keyword);
    // The latest record of one keyword; none when it has no record (or the history cannot be read).
    std::optional<KeywordRecord> LastRecord(const std::string& goods_id, const std::string& keyword);
    // The latest record of one keyword with its lookup's detail; none when it has no record.
    std::optional<KeywordPreviousLookup> PreviousLookup(const std::string& goods_id, const std::string& keyword);
    // The pages read by the goods item's last lookup, so that a re-check reads as deep. A history stored
    // before the pages were kept: the pages that reach its deepest stored rank. 0 when nothing tells.
    int LastLookupPages(const std::string& goods_id);
    // Every record of a goods item, all keywords, in the order they were stored.
    std::vector<KeywordRecord> AllRecords(const std::string& goods_id);
    // The goods item's whole history as a spreadsheet table (the CLI's --export and the window's "导出CSV").
    static std::vector<std::string> CsvCaptions();
    std::vector<std::vector<std::string>> CsvRows(const std::string& goods_id);
    // Removes the goods item's table and its idRecord record.
    HistoryResult DeleteGoods(const std::string& goods_id);

    const std::filesystem::path& File() const { return m_store.File(); }

    static constexpr const char* kTemplateFailedMessage = "创建关键词数据库失败，请关闭再开。";
    static constexpr const char* kOpenFailedMessage = "链接数据库失败，请关闭再开。";
    static constexpr const char* kTrendOpenFailedMessage = "链接数据库失败，请关闭，再开。";
    static constexpr const char* kStoreFailedMessage = "数据写入表失败，请关闭再开。";
    static constexpr const char* kDropFailedMessage = "删除表内关键词失败，请关闭再开。";

private:
    RankHistoryStore m_store;
};

} // namespace shangque
