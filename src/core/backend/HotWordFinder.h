#pragma once
// Finds the search words of a goods category in the merchant backend, ranked by heat (the tab
// "数据化选词", the CLI `hot-words`): one query per attribute word (or one with an empty word), each answer
// read into rows of word, search popularity ("heat"), goods count ("richness") and a quality index.
// Also loads the shop's three category levels for the category boxes.
//
//   HotWordFinder::LoadShopCategories(session, stop);             // level 1 (empty: failed or none)
//   HotWordFinder::LoadShopSubCategories(session, 2, parentId, stop);
//   HotWordQuery query{.category_ids = {"1", "", ""}, .words = {"夏"}, .days = 7};
//   HotWordSummary summary = HotWordFinder::QueryHotWords(session, query, sink, stop);
//   // sink.RowsAdded(...) per answer; summary.message: "完成", the first error text or "查询失败"
//
// Calls block on their requests: the page runs them on a Job, the CLI on its own thread.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace shangque {

class PlatformSession;

// One item of a category box: the name shown and the id it carries.
struct ShopCategory {
    std::string name;
    long long id = 0;

    bool operator==(const ShopCategory&) const = default;
};

struct ShopCategoryList {
    bool ok = false; // an answer arrived and held a list (possibly empty)
    std::vector<ShopCategory> items;
    std::string failure; // why not ok: "平台拒绝：会话已过期", "服务器返回错误 500", ...
};

// One row of the hot-word list, without its row number.
struct HotWordRow {
    std::string word;
    std::string heat; // "搜索人气指数"
    std::string richness; // "商品数量指数"
    std::string quality; // "词优质指数"

    bool operator==(const HotWordRow&) const = default;
};

struct HotWordQuery {
    std::array<std::string, 3> category_ids; // decimal text, "" for a level without a choice
    std::vector<std::string> words; // the attribute box's lines; empty: one query with ""
    int days = 7; // 7 ("近7天") or 1 ("昨天")
};

struct HotWordSummary {
    bool completed = false; // every query answered
    bool stopped = false;
    int rows = 0;
    std::string message; // "完成", or the first error text ("查询失败" when the answer said none)
};

// Events of a query, called on the thread that runs it.
class HotWordSink {
public:
    virtual ~HotWordSink() = default;
    // The rows of one answer, in order.
    virtual void RowsAdded(std::vector<HotWordRow> rows) = 0;
};

class HotWordFinder {
public:
    static constexpr const char* kTip
        = "提示：选出优质的词，可用于标题和直通车，达到最佳流量效果。另：分类、人气指数、数量指数 "
          "都是来自拼多多官方数据，数据混乱的问题，待拼多多官方修正。";
    static constexpr const char* kNotLoggedInMessage = "请先登录拼多多";
    static constexpr const char* kMissingInputMessage = "请至少选择一个分类或填一个关键词";
    static constexpr const char* kDoneMessage = "完成";
    static constexpr const char* kFailedMessage = "查询失败";
    static constexpr const char* kQueryPath = "/saturn/hot/word/searchBy/category";
    static constexpr std::chrono::milliseconds kQueryPause { 100 };

    static const std::array<const char*, 5>& Captions();

    // ---- category boxes ----
    static ShopCategoryList LoadShopCategories(PlatformSession& session, std::stop_token stop = {});
    // Level 2 or 3 under `parentId` of the level above; the shop id comes from the session (digits only).
    static ShopCategoryList LoadShopSubCategories(
        PlatformSession& session, int level, long long parentId, std::stop_token stop = {});
    static std::string SubCategoryPath(const std::string& mallId, int level, long long parentId);
    // Readers of the three answers: nullopt when the answer is not the expected list.
    static std::optional<std::vector<ShopCategory>> ParseTopCategories(std::string_view text);
    static std::optional<std::vector<ShopCategory>> ParseLevel2Categories(std::string_view text);
    static std::optional<std::vector<ShopCategory>> ParseLevel3Categories(std::string_view text);

    // ---- hot words ----
    // The query's body for one word, in the member order the endpoint expects.
    static std::string QueryBody(const HotWordQuery& query, const std::string& word);
    // The rows of one answer.
    static std::vector<HotWordRow> ParseHotWords(std::string_view text);
    // heat / richness × 100, rounded half up; "0" when richness is 0 or either is unreadable.
    static std::string QualityIndex(std::string_view heat, std::string_view richness);
    // The attribute box's text split into words at line breaks (an empty line between two is a word).
    static std::vector<std::string> SplitWords(std::string_view text);

    // Runs the queries on the calling thread, `pause` after each answer. The caller has checked the login
    // and that a category or a word was given.
    static HotWordSummary QueryHotWords(PlatformSession& session, const HotWordQuery& query, HotWordSink& sink,
        std::stop_token stop = {}, std::chrono::milliseconds pause = kQueryPause);
};

} // namespace shangque
