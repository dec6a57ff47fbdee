#pragma once
// The machinery shared by the two rank histories (keywords, categories): one database file with a
// table that lists the goods ids, and one table per goods id, named by the id itself.
//
// KeywordHistory and CategoryHistory each own one and describe their tables with a RankHistoryLayout;
// they pass the messages of their windows to OpenWithMessages and ResultOf.
//
// The connection is opened once and stays open. Every operation takes the store's mutex, so that a
// lookup worker storing a rank and the window reading the lists never use the connection at once, and
// the statements of one store run in a transaction: a failure leaves the file as it was.
#include "store/Database.h"
#include "store/HistoryResult.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace shangque {

struct RankHistoryLayout {
    std::string id_table; // the table of goods ids, which has one column of the same name
    std::string id_column_type; // for example "varchar(20)"
    std::string goods_columns; // column list of a goods table, "(a varchar(30),b varchar(30))"
    std::size_t column_count = 0; // number of columns in goods_columns
    // Optional: a table of what a record alone does not say about its lookup, one row per record, linked by
    // the goods id and the record's rowid: "(goodsid varchar(30),recordid integer,...)". Empty: none.
    std::string detail_table;
    std::string detail_columns;
    std::size_t detail_count = 0; // columns of detail_columns after goodsid and recordid
};

class RankHistoryStore {
public:
    enum class OpenOutcome {
        Opened, // open (it may have been open already)
        TemplateFailed, // the empty database could not be written; open failed as well
        Failed, // the file exists but cannot be opened as a database; it is left untouched
        Foreign, // the file is not a database at all (an Access file of an older tool); left untouched
    };
    enum class StoreOutcome {
        Stored,
        BadGoodsId, // not decimal digits only: refused before any statement runs
        Failed,
    };

    RankHistoryStore(RankHistoryLayout layout, std::filesystem::path file);

    // Writes the empty database when the file is missing, then opens it. `template_failed` tells
    // whether writing the empty database failed (the open is still attempted).
    OpenOutcome Open(bool* template_failed = nullptr);
    // Open() as a window reports it: the foreign-file message, or `failedMessage` with the database's
    // reason. When `templateFailedMessage` is given, a failed write of the empty database is told first.
    HistoryResult OpenWithMessages(const char* failedMessage, const char* templateFailedMessage = nullptr);
    // `ok`, or a failure with `failedMessage` and the database's reason for the last failure.
    HistoryResult ResultOf(bool ok, const char* failedMessage) const;
    bool IsOpen() const;

    // Adds one record (values in column order) to the goods id's table, creating the table and its
    // goods-id record first when the table is new. With `detail` (detail_count values), its detail row is
    // stored in the same transaction.
    StoreOutcome Store(const std::string& goods_id, const std::vector<std::string>& values,
        const std::vector<std::string>& detail = {});

    // The goods ids of the goods-id table, in table order; empty when not open.
    std::vector<std::string> GoodsIds();
    // Runs a SELECT in which "<goods id>" stands for the quoted table of the goods id. Empty for a goods id
    // that is not all digits, a missing table or a connection that is not open.
    Database::Rows SelectFromGoods(
        const std::string& goods_id, const std::string& sql, const std::vector<std::string>& values = {});
    // Runs a SELECT over the whole database (the detail table, say). Empty when not open or on failure.
    Database::Rows Select(const std::string& sql, const std::vector<std::string>& values = {});
    // Drops the goods id's table and removes its goods-id record (and its detail rows).
    bool DeleteGoods(const std::string& goods_id);

    const std::filesystem::path& File() const { return m_file; }
    // What the windows say about a foreign file: what it is not, that it was left as it is, what to do.
    static std::string ForeignFileMessage(const std::filesystem::path& file);

    // The call that puts the finished empty database into place (tests stand in a file system that
    // refuses hard links, as FAT, exFAT and some network shares do).
    using LinkFunction = int (*)(const char* from, const char* to);
    static void SetLinkForTesting(LinkFunction link);
    // The database's reason for the last failure.
    std::string LastError() const;

private:
    bool WriteTemplate();
    // Puts the finished temporary file at m_file unless a file is there already (then theirs is kept).
    bool PlaceTemplate(const std::filesystem::path& temp);

    const RankHistoryLayout m_layout;
    const std::filesystem::path m_file;
    mutable std::mutex m_mutex;
    Database m_db;
    std::string m_error;
};

} // namespace shangque
