// Fuzz target: the promotion tools' reading of platform answers (balance, plan lists, figures, plan goods,
// keyword lists, recommended words, keyword checks). Whatever the text holds, a read keyword list must be
// one a submit can send back unchanged: every row has a number id and a bid that parses back exactly.
#include "backend/PromotedGoods.h"
#include "backend/PromotionPlans.h"
#include "util/Money.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace shangque;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const BalanceResult balance = PromotionPlans::ParseBalance(text);
    if (balance.ok && (balance.balance.cash < 0 || balance.balance.coupon < 0))
        std::abort();
    for (const PlanKind kind : { PlanKind::Search, PlanKind::Scene }) {
        for (const PromotionPlan& plan : PromotionPlans::ParsePlans(kind, text))
            if (!IsDigitId(plan.id))
                std::abort();
        PromotionPlans::ParseFigures(kind, text, "1");
    }
    for (const PlanGoodsRow& row : PromotedGoods::ParsePlanGoods(text))
        if (!PromotionRequests::IsNumberId(row.plan_goods_id) || row.Cells(1).size() != 12)
            std::abort();
    bool complete = false;
    const auto keywords = PromotedGoods::ParseGoodsKeywords(text, complete);
    KeywordListState state;
    state.load = KeywordListState::Load::Complete;
    state.origin = { "1", "2", "3", "4", {}, {} };
    std::vector<KeywordRowText> rows;
    for (const PromotedKeyword& row : keywords) {
        if (!PromotionRequests::IsNumberId(row.keyword_id) || !ParseDecimalUnits(row.bid, kThousandths))
            std::abort();
        rows.push_back({ row.keyword_id, row.word.empty() ? "w" : row.word, row.bid });
    }
    if (!rows.empty() && !PrepareKeywordBids(state, rows).ok)
        std::abort();
    std::vector<std::pair<std::string, int>> table;
    PromotedGoods::ParseRecommendedWords(text, table);
    PromotedGoods::ParseKeywordCheck(text);
    MerchantSucceeded(text);
    PromotionRequests::ErrorText(text);
    PromotionRequests::DecodeJsonText(text);
    return 0;
}
