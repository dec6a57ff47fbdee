#pragma once
// The lower half of the tab "直通车管理": the goods of a search plan with today's figures, the keywords
// bought for one goods item (heat, quality score, bid), the check of a word before it is added, and the
// bid submit, which replaces the goods item's whole keyword set. Every call blocks on its requests; the
// page runs them as jobs, the CLI directly.
//
//   PromotedGoods goods(session);
//   PlanGoodsResult grid = goods.LoadPlanGoods("1001", stop);
//   GoodsKeywordsResult list = goods.LoadGoodsKeywords(KeywordSetOrigin::Of("1001", grid.rows[0]), stop);
//   PreparedBids bids = PrepareKeywordBids(list.state, rowsAsShown);  // checks every bid, builds the body
//   if (bids.ok) goods.SubmitKeywordBids(bids, stop);
//
// The keyword list remembers the plan and goods item it was loaded for (KeywordListState); a write goes
// there, whatever the page shows as selected meanwhile, and only after a complete load.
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
    bool ok = false;
    std::vector<PlanGoodsRow> rows;
    std::string message;
};

// The goods item a keyword list belongs to, fixed when the load starts.
struct KeywordSetOrigin {
    std::string plan_id;
    std::string plan_goods_id;
    std::string goods_id;
    std::string goods_bid;

    static KeywordSetOrigin Of(const std::string& planId, const PlanGoodsRow& goods)
    {
        return { planId, goods.plan_goods_id, goods.goods_id, goods.goods_bid };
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

// A bid submit checked and built.
struct PreparedBids {
    bool ok = false;
    std::string message; // why nothing may be sent
    bool confirm_page = false; // ok, but the goods item loaded a full page: ask before sending
    KeywordBidsSubmit submit;
    std::string body;
};

// Checks a submit of `rows` against the list's state: a complete load, at least one row, every word
// present, every id digits, every bid exact yuan with at most three decimals.
PreparedBids PrepareKeywordBids(const KeywordListState& state, const std::vector<KeywordRowText>& rows);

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

    static constexpr const char* kNoGoodsMessage = "匹配失败，请检检查正则语句是否有误，数量：0";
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
    BidsResult SubmitKeywordBids(const PreparedBids& bids, std::stop_token stop = {});

    // Readers of the answers (also fuzzed).
    static std::vector<PlanGoodsRow> ParsePlanGoods(std::string_view body, bool* patternOk = nullptr);
    // The keyword rows without quality; complete is false when the answer holds keyword entries that the
    // rows do not account for.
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
