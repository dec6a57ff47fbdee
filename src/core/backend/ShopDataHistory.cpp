/*
 * Keeps each read's goods rows in an SQLite table keyed by goods id and statistics date, and reads
 * them back per goods item or as a list of stored goods, from which the trend chart's options are
 * built. Every method opens its own Database, creates the table when absent and returns early with
 * m_error set at the first failed step. Store checks all rows before touching the file, then
 * writes them in one transaction.
 */
#include "backend/ShopDataHistory.h"

#include "store/DataFolder.h"
#include "store/Database.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace shangque {

namespace {

// The primary key on goods id and date is what lets INSERT OR REPLACE overwrite a date read again;
// values are kept as text as received, stored_at as seconds since the epoch.
constexpr const char* kCreateTable
    = "CREATE TABLE IF NOT EXISTS goods_day (goods_id TEXT NOT NULL, stat_date TEXT NOT NULL, title TEXT, "
      "visitors TEXT, page_views TEXT, paid_orders TEXT, rate TEXT, peer_rate TEXT, stored_at INTEGER, "
      "PRIMARY KEY (goods_id, stat_date))";

// Series data: the numbers as sent (digits, or a percent in shortest decimal form); no value gives null.
nlohmann::ordered_json Series(const std::vector<ShopDataDay>& days, std::string ShopDataDay::*member)
{
    nlohmann::ordered_json data = nlohmann::ordered_json::array();
    for (const ShopDataDay& day : days) {
        // Parsing without exceptions yields a discarded value for text that is no JSON, so "12"
        // becomes 12, "5.25" becomes 5.25, and "" or "-" become null, leaving a gap in the line
        // instead of a zero.
        const auto value = nlohmann::ordered_json::parse(day.*member, nullptr, false);
        data.push_back(value.is_number() ? value : nlohmann::ordered_json());
    }
    return data;
}

} // namespace

ShopDataHistory::ShopDataHistory(std::filesystem::path file)
    : m_file(std::move(file))
{
}

std::filesystem::path ShopDataHistory::DefaultPath() { return DataFolder::File(kFileName); }

bool ShopDataHistory::Store(const std::vector<GoodsTrafficRow>& rows)
{
    m_error.clear();
    for (const GoodsTrafficRow& row : rows) {
        // All rows are checked before the file is opened, so one bad row leaves the history
        // untouched instead of storing part of the read.
        if (!Database::IsAllDigits(row.goods_id) || row.date.empty()) {
            m_error = std::string(kStoreFailedMessage) + "宝贝id或日期有误（" + row.goods_id + "）";
            return false;
        }
    }
    Database db;
    if (!DataFolder::EnsureParentOf(m_file) || !db.Open(m_file, Database::OpenMode::Create)
        || !db.Execute(kCreateTable) || !db.Begin()) {
        m_error = kStoreFailedMessage + db.LastError();
        return false;
    }
    // One timestamp for the whole call, so rows stored together share the same stored_at.
    const std::string now = std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    for (const GoodsTrafficRow& row : rows) {
        if (!db.Execute("INSERT OR REPLACE INTO goods_day VALUES (?,?,?,?,?,?,?,?,?)",
                { row.goods_id, row.date, row.title, row.visitors, row.page_views, row.paid_orders, row.rate,
                    row.peer_rate, now })) {
            m_error = kStoreFailedMessage + db.LastError();
            // Rolling back drops the rows already inserted by this call, keeping Store all or
            // none.
            db.Rollback();
            return false;
        }
    }
    if (!db.Commit()) {
        m_error = kStoreFailedMessage + db.LastError();
        db.Rollback();
        return false;
    }
    return true;
}

std::vector<ShopDataDay> ShopDataHistory::Days(const std::string& goods_id)
{
    m_error.clear();
    std::vector<ShopDataDay> days;
    Database db;
    // A missing file or non-numeric id gives an empty list with LastError() empty, the same as an
    // item with no stored days.
    if (!Database::IsAllDigits(goods_id) || !std::filesystem::exists(m_file))
        return days;
    // Creating the table first turns a file without goods_day into an empty result instead of a
    // query error.
    if (!db.Open(m_file, Database::OpenMode::Existing) || !db.Execute(kCreateTable)) {
        m_error = db.LastError();
        return days;
    }
    // stat_date is compared as text, so the order is by date only while all dates share one
    // fixed-width format.
    const auto rows = db.Query("SELECT stat_date, title, visitors, page_views, paid_orders, rate, peer_rate "
                               "FROM goods_day WHERE goods_id = ? ORDER BY stat_date",
        { goods_id });
    if (!rows) {
        m_error = db.LastError();
        return days;
    }
    for (const Database::Row& row : *rows)
        days.push_back({ row.at(0), row.at(1), row.at(2), row.at(3), row.at(4), row.at(5), row.at(6) });
    return days;
}

std::vector<StoredGoods> ShopDataHistory::Goods()
{
    m_error.clear();
    std::vector<StoredGoods> goods;
    Database db;
    if (!std::filesystem::exists(m_file))
        return goods;
    if (!db.Open(m_file, Database::OpenMode::Existing) || !db.Execute(kCreateTable)) {
        m_error = db.LastError();
        return goods;
    }
    // The title of each goods item's latest date (SQLite takes the bare columns from the MAX row).
    const auto rows = db.Query("SELECT goods_id, title, MAX(stat_date), COUNT(*) FROM goods_day GROUP BY goods_id "
                               "ORDER BY MAX(stat_date) DESC, CAST(goods_id AS INTEGER)");
    if (!rows) {
        m_error = db.LastError();
        return goods;
    }
    // COUNT(*) comes back as text and atoi makes it the number of stored days; ties on the latest
    // date go by the id's numeric value, so "99" precedes "100".
    for (const Database::Row& row : *rows)
        goods.push_back({ row.at(0), row.at(1), std::atoi(row.at(3).c_str()) });
    return goods;
}

std::vector<std::string> ShopDataHistory::DayCaptions() { return { "日期", "访客数", "浏览量", "支付订单数", "转化率" }; }

std::vector<std::string> ShopDataHistory::DayCells(const ShopDataDay& day)
{
    // The percent sign is added only to a stored rate, so a rate sent as null shows an empty cell
    // rather than "%".
    return { day.date, day.visitors, day.page_views, day.paid_orders, day.rate.empty() ? "" : day.rate + "%" };
}

std::string ShopDataTrendOptions(const std::string& goods_id, const std::string& title,
                                 const std::vector<ShopDataDay>& days)
{
    using Json = nlohmann::ordered_json;
    Json dates = Json::array();
    for (const ShopDataDay& day : days)
        dates.push_back(day.date);
    auto line = [](const char* name, Json data, int axis) {
        return Json { { "name", name }, { "type", "line" }, { "smooth", true }, { "yAxisIndex", axis },
            { "data", std::move(data) } };
    };
    Json options;
    options["title"] = { { "text", title.empty() ? goods_id : title }, { "subtext", "宝贝id " + goods_id } };
    options["tooltip"] = { { "trigger", "axis" } };
    options["legend"] = { { "data", { "访客数", "浏览量", "支付订单数", "转化率(%)" } } };
    options["xAxis"] = { { "type", "category" }, { "data", std::move(dates) } };
    options["yAxis"] = Json::array({ { { "type", "value" } }, { { "type", "value" }, { "name", "订单数 / 转化率(%)" } } });
    // Each series has one value per day in the order of dates, so point i of every line belongs to
    // dates[i]; axis 1 is the right axis declared second.
    options["series"] = Json::array({ line("访客数", Series(days, &ShopDataDay::visitors), 0),
        line("浏览量", Series(days, &ShopDataDay::page_views), 0),
        line("支付订单数", Series(days, &ShopDataDay::paid_orders), 1),
        line("转化率(%)", Series(days, &ShopDataDay::rate), 1) });
    return options.dump();
}

} // namespace shangque
