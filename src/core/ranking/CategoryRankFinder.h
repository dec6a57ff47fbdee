#pragma once
// Finds where goods items stand in the platform's category listings (the tab "类目排名", the CLI): for each
// goods id it pages through the listing of each chosen category level (100 goods a page, up to 30 pages,
// paid items counted as positions) and reports the position of the first hit per level, with the paid
// counter of a paid hit. Each goods id's ranks are stored in the category rank history with its sales and
// price. In the second way of use it lists every goods item of the deepest chosen level (5 pages).
//
//   CategoryRankFinder finder(history);
//   auto top = CategoryRankFinder::LoadTopCategories();            // the level-1 box
//   finder.Start(input, sink);        // UI thread: a lookup still running is stopped first
//   finder.Stop();                    // the request in flight is aborted; no event follows
//   finder.RunCategoryLookup(input, sink, stop);                   // the same on the calling thread (CLI)
//
// The sink is called on the thread that runs the lookup. Rows are identified by a key (from 1, per
// lookup); a rank found in a later level goes into the row its goods id already has.
//
// A listing page that does not arrive (or is not a listing) is asked for once more; when it fails again the
// level's positions after it are unknown, so a goods id not found before it is "查询失败" for that level,
// nothing is stored for it and the lookup goes on with the next goods id.
#include "extract/PageText.h"
#include "jobs/Job.h"
#include "ranking/CategoryRankRow.h"

#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace shangque {

class CategoryHistory;

// The inputs of one lookup, read from the tab (or the command line) when it starts.
struct CategoryLookupInput {
    std::array<long long, 3> category_ids { -1, -1, -1 }; // -1: the level is not chosen
    std::vector<std::string> goods_ids; // the lines of the goods-id box
    bool list_all = false; // "显示该分类下的所有宝贝(500个左右)"
    bool paid_only = false; // "只显示直通车" (ticks list_all too)
    bool silent = false; // a timed cycle: no closing message
};

// The outcome of one goods id.
struct CategoryGoodsResult {
    std::string goods_id;
    std::array<std::string, 3> ranks; // "" when not found or the level was not chosen
    std::array<bool, 3> paid {}; // the rank of that level is a paid hit
    std::string sales;
    std::string price;
    std::string time;
    bool stored = false;
    bool failed = false; // a chosen level could not be read up to a hit: "查询失败", nothing stored
    // The goods item's record before this lookup, per level (0: not on the pages then, or a place of the
    // other kind, paid or natural, which is no comparison), and the "变化" text of its row.
    bool has_previous = false;
    std::array<int, 3> previous {};
    std::string change;
    // A chosen level that could not be read up to a hit: its empty rank is no result (no "变化", never a
    // rank-drop alert).
    std::array<bool, 3> unread {};
};

struct CategoryLookupSummary {
    bool completed = false; // ran to its end (not stopped)
    std::vector<CategoryGoodsResult> goods;
    int rows = 0; // rows added
    std::vector<std::string> failed_goods; // goods ids that could not be checked
    bool listing_failed = false; // listing all: a page could not be read, the list is incomplete

    bool AnyFailed() const { return listing_failed || !failed_goods.empty(); }
};

// Events of a lookup, called on the thread that runs it.
class CategoryRankSink {
public:
    virtual ~CategoryRankSink() = default;
    // A new grid row (its rank cells may follow).
    virtual void RowAdded(int key, const CategoryRankRow& row) = 0;
    // A rank cell of row `key`: level 1 to 3; paidCount > 0 for a paid hit (its "推广位", in blue; the rank
    // in red).
    virtual void RankSet(int key, int level, int position, int paidCount) = 0;
    // The listing of a level could not be read before the goods item of row `key` was found: its cell
    // reads "查询失败".
    virtual void RankFailed(int key, int level) { }
    // A message for a box; caption "" for the default one.
    virtual void Message(const std::string& text, const std::string& caption) = 0;
    // One goods id is done (not called when listing all).
    virtual void GoodsDone(const CategoryGoodsResult& result) { }
    // The lookup ended (not called for a lookup stopped from outside).
    virtual void Finished(const CategoryLookupSummary& summary) { }
};

class CategoryRankFinder {
public:
    static constexpr int kPageSize = 100;
    static constexpr int kPages = 30; // 3000 places
    static constexpr int kListAllPages = 5; // 500 places
    static constexpr std::chrono::milliseconds kPagePause { 10 };

    static constexpr const char* kHint
        = "定时方便查车，然后在历史记录里面查找记录。\r\n1.红色字为直通车。\r\n2.查询3000名以内。";
    static constexpr const char* kDoneMessage = "完成！如空白说明无排名！";
    static constexpr const char* kDoneCaption = "默认查3000名以内";
    static constexpr const char* kMissingGoodsMessage = "请填写要查的宝贝id";
    // The rank cells of the chosen levels of a goods id found in none of them.
    static constexpr const char* kNotFoundText = "未找到排名";
    static constexpr const char* kBadGoodsIdMessage = "宝贝id只能是数字";
    static constexpr const char* kFailedText = "查询失败";
    // The closing message when goods ids could not be checked; their ids follow, one per line.
    static constexpr const char* kFailedGoodsMessage = "查询失败（网络或平台没有回应，未保存记录）的宝贝id：";
    static constexpr const char* kListingFailedMessage = "查询失败：列表没有读完（网络或平台没有回应）。";
    static constexpr const char* kTimeEmptyMessage = "请填写时间。";
    static constexpr const char* kTimeTooShortMessage = "时间不要小于2分钟。";
    static constexpr int kMinimumMinutes = 2;

    explicit CategoryRankFinder(CategoryHistory& history);
    ~CategoryRankFinder();
    CategoryRankFinder(const CategoryRankFinder&) = delete;
    CategoryRankFinder& operator=(const CategoryRankFinder&) = delete;

    // ---- the category boxes (any thread) ----
    // The level-1 categories; empty when the request failed or nothing matched (the boxes then keep theirs).
    static std::vector<CategoryItem> LoadTopCategories(std::stop_token stop = {});
    // The categories of level 2 or 3 under the chosen id of the level above; empty on failure.
    static std::vector<CategoryItem> LoadSubCategories(int level, long long parentId, std::stop_token stop = {});
    static std::vector<CategoryItem> ParseTopCategories(std::string_view text);
    static std::vector<CategoryItem> ParseSubCategories(std::string_view text);

    // ---- lookups ----
    // Starts a lookup on a worker. A lookup still running is stopped and waited for first, so two lookups
    // never report at once.
    void Start(CategoryLookupInput input, std::shared_ptr<CategoryRankSink> sink);
    // Stops the running lookup: the running flags of all levels are cleared, the request in flight aborts,
    // nothing more is reported or stored.
    void Stop();
    bool IsRunning() const;
    void Wait();

    // The whole lookup on the calling thread.
    CategoryLookupSummary RunCategoryLookup(
        const CategoryLookupInput& input, CategoryRankSink& sink, std::stop_token stop = {});

    // ---- one listing page ----
    static std::string ListingUrl(int level, long long categoryId, int page);
    // Requests and reads a listing page; empty on any failure.
    static CategoryListing ReadListingPage(int level, long long categoryId, int page, std::stop_token stop = {});
    // The same, telling a failure from an empty page: nothing when the answer did not arrive, had an error
    // status or is not a JSON listing.
    static std::optional<CategoryListing> FetchListingPage(
        int level, long long categoryId, int page, std::stop_token stop = {});
    static CategoryListing ParseListingPage(std::string_view text);
    // The same over a checked page, which the six patterns search in place.
    static CategoryListing ParseListingPage(const PageText& text);

    // The "变化" text of a goods item over the chosen levels: the one level's change, or with several
    // levels each one's, "一级↑3 二级- 三级新".
    static std::string ChangeText(const std::array<long long, 3>& categoryIds, const CategoryGoodsResult& result);

    // The goods-id box's text split into lines (CR LF or LF; a final line break adds none).
    static std::vector<std::string> SplitGoodsIds(std::string_view text);

    // The pause between two listing pages (tests and the benchmark may change it).
    void SetPagePause(std::chrono::milliseconds pause) { m_pagePause = pause; }

private:
    struct Run;

    // The level's rank of the goods id ("" when not found); `failed` is set when a page could not be read
    // before a hit.
    std::string ScanCategoryLevel(Run& run, const std::string& goodsId, int level, CategoryRankSink& sink,
        std::stop_token stop, bool& failed);
    void MatchCategoryItems(Run& run, const CategoryListing& page, const std::string& goodsId, int level,
        CategoryRankSink& sink, std::stop_token stop);

    CategoryHistory& m_history;
    std::chrono::milliseconds m_pagePause = kPagePause;
    std::mutex m_runMutex;
    std::shared_ptr<Run> m_run; // the lookup in progress, for Stop()
    Job m_job;
};

} // namespace shangque
