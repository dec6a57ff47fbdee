#pragma once
// The lower half of the tab "直通车管理": the goods of a search plan with today's figures, the keywords
// bought for one goods item (heat, quality score, bid), the check of a word before it is added, and the
// bid submit, which replaces the goods item's whole keyword set. Every call blocks on its requests; the
// page runs them as jobs, the CLI directly.
//
//   PromotedGoods goods(session);
//   PlanGoodsResult grid = goods.LoadPlanGoods("1001", stop);
//   GoodsKeywordsResult list = goods.LoadGoodsKeywords(KeywordSetOrigin::Of("1001", grid.rows[0]), stop);
//   auto set = std::make_shared<const KeywordSet>(std::move(list));
//   PreparedBids bids = set->Prepare({{"30000000001", "0.5"}}, {}, {});  // checks every bid, builds the body
//   if (bids.ok) goods.SubmitKeywordBids(bids, stop);                    // journaled first, then sent
//
// A KeywordSet is the keyword list as loaded: the shop, plan and goods item it belongs to and its rows.
// Writes are prepared from it alone (ids and words are never taken from text the merchant can edit), and
// only after a complete load. The page holds the current set; a write is sent only while the set it was
// prepared from is still the current one and the session's shop is still the set's shop.
#include "backend/PromotionRequests.h"

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace shangque {

class PlatformSession;

// One goods item of a search plan.
struct PlanGoodsRow {
    std::string plan_goods_id; // hidden: the plan's own id of the goods item
    std::string goods_id;
    std::string title;
    std::string goods_bid; // hidden: goods-level bid, digits as given, passed on unchanged
    std::string keywords_num;
    std::string picture; // "hdThumbUrl"
    std::int64_t impressions = 0;
    std::int64_t clicks = 0;
    std::int64_t spend = 0; // thousandths of a yuan
    std::int64_t turnover = 0; // thousandths of a yuan

    // The grid's cells from "序号" to "标题"; "主图" holds the picture address.
    std::vector<std::string> Cells(int number) const;
};

struct PlanGoodsResult {
    bool ok = false; // the list was read (it may be empty: message then says so)
    std::vector<PlanGoodsRow> rows;
    std::string message;
};

// The goods item a keyword list belongs to, fixed when the load starts.
struct KeywordSetOrigin {
    std::string plan_id;
    std::string plan_goods_id;
    std::string goods_id;
    std::string goods_bid;
    std::string shop; // the session's mall id when the list was loaded
    std::string plan_name; // for the journal; may be ""

    static KeywordSetOrigin Of(const std::string& planId, const PlanGoodsRow& goods)
    {
        return { planId, goods.plan_goods_id, goods.goods_id, goods.goods_bid, {}, {} };
    }
};

// What a keyword list was loaded for and how the load went.
struct KeywordListState {
    enum class Load { None, Failed, Complete };
    KeywordSetOrigin origin;
    Load load = Load::None;
    bool at_page_limit = false; // exactly a page came back: keywords beyond it may exist and would be dropped
};

// One row of the keyword list.
struct PromotedKeyword {
    std::string keyword_id; // "" for a word added here and not reloaded yet
    std::string word;
    std::string heat;
    std::string quality; // score × 25, "未知" or "查询失败"
    std::string bid; // yuan text
    std::string rank;
    std::string time;

    // The list's cells from "关键词id" to "查排名时间" (the check box column "操作" is not a text).
    std::vector<std::string> Cells() const { return { keyword_id, word, heat, quality, bid, rank, time }; }
};

struct GoodsKeywordsResult {
    KeywordListState state;
    std::vector<PromotedKeyword> rows;
    std::string message; // why the load failed
};

// The text of a keyword row as the merchant left it, in list order.
struct KeywordRowText {
    std::string keyword_id;
    std::string word;
    std::string bid; // yuan
};

// One thing a keyword submit changes, for the confirmation and the journal.
struct KeywordChange {
    enum class Kind { Bid, Added, Removed };
    Kind kind = Kind::Bid;
    std::string word;
    std::string old_bid; // yuan; "" for an added word
    std::string new_bid; // yuan; "" for a removed word
    bool unusual = false; // a typed bid more than 10 times the old one

    // "女鞋：0.35 → 0.5", "新增 女鞋 0.5", "删除 女鞋（原出价 0.35）"
    std::string Text() const;
    const char* Tool() const; // "修改出价", "添加关键词", "删除关键词"
};

// A bid submit checked and built.
struct PreparedBids {
    bool ok = false;
    std::string message; // why nothing may be sent
    bool confirm_page = false; // ok, but the goods item loaded a full page: ask before sending
    KeywordSetOrigin origin;
    KeywordBidsSubmit submit;
    std::string body;
    std::vector<KeywordChange> changes; // from the loaded set (empty when prepared from rows alone)

    // The change list, one line each.
    std::string ChangeList() const;
    // "出价异常：…" naming every typed bid above 10 times its old value; "" when none.
    std::string UnusualQuestion() const;
};

// Checks a submit of `rows` against the list's state: a complete load, at least one row, every word
// present, every id digits, every bid exact yuan with at most three decimals.
PreparedBids PrepareKeywordBids(const KeywordListState& state, const std::vector<KeywordRowText>& rows);

// The keyword list as loaded, with everything its writes are prepared from.
class KeywordSet {
public:
    explicit KeywordSet(GoodsKeywordsResult loaded)
        : m_loaded(std::move(loaded))
    {
    }
    const KeywordListState& state() const { return m_loaded.state; }
    const KeywordSetOrigin& origin() const { return m_loaded.state.origin; }
    const std::vector<PromotedKeyword>& rows() const { return m_loaded.rows; }
    bool Complete() const { return m_loaded.state.load == KeywordListState::Load::Complete; }
    // The loaded row of a keyword id; null when the set has none.
    const PromotedKeyword* Find(const std::string& keywordId) const;

    // A submit of the loaded keywords in their order: `bids` gives typed bids by keyword id (the others keep
    // their loaded bid), the ids in `removed` are left out, `added` words (word, yuan) go at the end. Nothing
    // changed is refused ("出价没有变化，未提交").
    PreparedBids Prepare(const std::vector<std::pair<std::string, std::string>>& bids,
        const std::vector<std::string>& removed, const std::vector<std::pair<std::string, std::string>>& added) const;

private:
    GoodsKeywordsResult m_loaded;
};

struct KeywordCheck {
    enum class Status { Pass, Refused, Failed };
    Status status = Status::Failed;
    std::string heat; // with Pass
};

struct BidsResult {
    bool ok = false;
    std::string message; // "提交成功" or "失败！" + reason + "\r\n请重新点下 读取计划"
};

class PromotedGoods {
public:
    static constexpr int kGoodsPage = 60;
    static constexpr int kKeywordsPage = 300;
    static constexpr int kGoodsTimeoutSeconds = 10;
    static constexpr int kQualityFactor = 25;

    static constexpr const char* kNoGoodsMessage = "该计划暂无推广宝贝";
    static constexpr const char* kNoChangeMessage = "出价没有变化，未提交";
    static constexpr const char* kShopChangedMessage = "登录的店铺已变更，未提交";
    static constexpr const char* kPartialKeywordsMessage = "关键词没有读全，不能提交，请点刷新";
    static constexpr const char* kGoodsFailedMessage = "推广宝贝读取失败";
    static constexpr const char* kKeywordsFailedMessage = "关键词读取失败，请点刷新";
    static constexpr const char* kUnknownQuality = "未知";
    static constexpr const char* kQualityFailed = "查询失败";
    static constexpr const char* kBadBidPrefix = "出价格式有误：";
    static constexpr const char* kEmptyListMessage = "没有可提交的关键词";
    static constexpr const char* kEmptyWordMessage = "关键词不能为空";
    static constexpr const char* kBadKeywordIdPrefix = "关键词id有误：";
    static constexpr const char* kPageLimitQuestion
        = "该宝贝读取到的关键词正好一页（300个），可能还有更多关键词没有读取；提交会只保留列表中的关键词，确定提交吗？";
    static constexpr const char* kSubmitDoneMessage = "提交成功";
    static constexpr const char* kAddFailedMessage = "添加关键词失败，请重开软件试试";

    explicit PromotedGoods(PlatformSession& session);

    PlanGoodsResult LoadPlanGoods(const std::string& planId, std::stop_token stop = {});
    // The keyword list with quality scores (recommended words of the title, then of each word not found).
    GoodsKeywordsResult LoadGoodsKeywords(
        const KeywordSetOrigin& origin, const std::string& title, std::stop_token stop = {});
    KeywordCheck CheckKeyword(const std::string& goodsId, const std::string& word, std::stop_token stop = {});
    // Journals the changes, then sends; nothing is sent when the journal cannot be written or the session's
    // shop is no longer the one the list was loaded for.
    BidsResult SubmitKeywordBids(const PreparedBids& bids, std::stop_token stop = {});

    // Readers of the answers (also fuzzed), each entry read as a JSON object of its own.
    // The goods of a plan; readOk is false (and no rows) when an entry lacks a member the grid or a write
    // needs, or the answer holds no list.
    static std::vector<PlanGoodsRow> ParsePlanGoods(std::string_view body, bool* readOk = nullptr);
    // The keyword rows without quality; complete is false when an entry cannot be read or the answer's
    // "total" counts more keywords than it holds (a partial list: no write may replace the set from it).
    static std::vector<PromotedKeyword> ParseGoodsKeywords(std::string_view body, bool& complete);
    // (word, score) pairs of a recommended-word answer, appended to `table`.
    static void ParseRecommendedWords(std::string_view body, std::vector<std::pair<std::string, int>>& table);
    static KeywordCheck ParseKeywordCheck(std::string_view body);

    // "ROI", "点击率" and "平均点击花费" of a goods row (2 decimals, half up; 0/0 gives 0, x/0 gives "-").
    static std::string RoiText(std::int64_t turnover, std::int64_t spend);
    static std::string ClickRateText(std::int64_t clicks, std::int64_t impressions);
    static std::string ClickCostText(std::int64_t spend, std::int64_t clicks);

private:
    PlatformSession& m_session;
};

} // namespace shangque
