/*
 * Reads the realtime figures of the shop's search or scene promotion plans and turns them into a
 * 13-column table. ReadPlanTable posts PlanFiguresBody to the kind's PlanFiguresPath through
 * MerchantPost. ParsePlanTable then checks the merchant success mark, walks result.result up to
 * kPlanTablePageSize entries, and fills each row. The two kinds carry the same figures under
 * different member names, chosen by KeysOf. Money arrives in thousandths of a yuan and Yuan shows
 * it in yuan, while RoundedRatio computes click rate, ROI and click cost in whole-number
 * arithmetic.
 */
#include "backend/PlanTable.h"

#include "backend/MerchantRequest.h"
#include "extract/JsonDoc.h"
#include "util/Money.h"
#include "web/PlatformSession.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>

namespace shangque {

namespace {

using Json = nlohmann::ordered_json;

// Member names that differ between the kinds; every other member is read under the same name for
// both.
struct Keys {
    const char* goods;
    const char* impressions;
    const char* clicks;
    const char* spend;
};

Keys KeysOf(PlanKind kind)
{
    if (kind == PlanKind::Search)
        return { "goodsNum", "imprNum", "clickNum", "totalSpend" };
    return { "planGoodsNum", "adImprNum", "adClkNum", "spend" };
}

// Thousandths shown in yuan; a value that is not a whole number is shown as it came.
std::string Yuan(const std::string& units)
{
    const auto value = ParseWholeUnits(units);
    return value ? FormatDecimalUnits(*value, kThousandths) : units;
}

// A 128-bit result, so a value times a power of ten cannot overflow before RoundedRatio divides.
__int128 Power10(int digits)
{
    __int128 value = 1;
    for (int i = 0; i < digits; ++i)
        value *= 10;
    return value;
}

// A whole number of units of 0 or more; nullopt for anything else.
std::optional<std::int64_t> NonNegativeUnits(std::string_view text)
{
    // Negative values are rejected along with text that is not a whole number.
    const auto value = ParseWholeUnits(text);
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}

} // namespace

// Reads the raw thousandths text, not the formatted spend_yuan.
std::optional<std::int64_t> PlanTableRow::SpendUnits() const
{
    return NonNegativeUnits(spend);
}

// Reads the raw maxCost text, not the formatted max_cost.
std::optional<std::int64_t> PlanTableRow::LimitUnits() const
{
    return NonNegativeUnits(max_cost_units);
}

std::array<std::string, 13> PlanTableRow::Cells(int number) const
{
    // The number comes from the caller and is not stored in the row; cell order matches
    // PlanTableCaptions.
    return { std::to_string(number), name, goods, max_cost, impressions, clicks, spend_yuan, turnover, status,
        click_rate, roi, click_cost, orders };
}

const std::array<const char*, 13>& PlanTableCaptions()
{
    static const std::array<const char*, 13> captions
        = { "序号", "计划名称", "商品数", "消耗上限(元)", "今日曝光", "今日点击", "今日消耗(元)", "今日交易额(元)",
              "状态", "点击率", "ROI(成交金额/消耗)", "平均点击花费(元)", "订单数" };
    return captions;
}

const char* PlanKindName(PlanKind kind)
{
    return kind == PlanKind::Search ? "搜索推广" : "场景推广";
}

const char* PlanKindShortName(PlanKind kind)
{
    return kind == PlanKind::Search ? "搜索" : "场景";
}

std::string PlanFiguresPath(PlanKind kind)
{
    return kind == PlanKind::Search ? "/venus/api/searchAd/query/realtime/plan"
                                    : "/venus/api/target/query/realtime/plan";
}

std::string PlanFiguresBody()
{
    Json body;
    // Only the first page is asked for, so plans past kPlanTablePageSize are never read.
    body["pageNumber"] = 1;
    body["pageSize"] = kPlanTablePageSize;
    return JsonDoc::Serialize(body);
}

std::string RoundedRatio(std::string_view numerator, std::string_view denominator, int scaleDigits, int decimals)
{
    const auto a = ParseWholeUnits(numerator);
    const auto b = ParseWholeUnits(denominator);
    // A missing, non-numeric or negative side gives an empty cell.
    if (!a || !b || *a < 0 || *b < 0)
        return {};
    // A zero denominator gives "0" when the numerator is also 0, and "-" otherwise.
    if (*b == 0)
        return *a == 0 ? "0" : "-";
    // a × 10^scale / b in units of 10^-decimals, half up, all in whole numbers.
    const int shift = scaleDigits + decimals;
    __int128 top = *a;
    __int128 bottom = *b;
    if (shift >= 0)
        top *= Power10(shift);
    else
        bottom *= Power10(-shift);
    // Rounds half up. Click-rate example with 3 clicks over 7 impressions, scale 2 and 2 decimals:
    // shift 4, top 30000, bottom 7, units (60000 + 7) / 14 = 4286, which is 42.86.
    const __int128 units = (top * 2 + bottom) / (bottom * 2);
    // A result too large for int64 gives an empty cell.
    if (units > INT64_MAX)
        return {};
    return FormatDecimalUnits(static_cast<std::int64_t>(units), decimals);
}

PlanTableRead ParsePlanTable(PlanKind kind, std::string_view text)
{
    PlanTableRead read;
    read.table.kind = kind;
    // When the error text is empty, a fixed per-kind message is used instead.
    if (!MerchantSucceeded(text)) {
        read.message = MerchantErrorText(text);
        if (read.message.empty())
            read.message = std::string(PlanKindShortName(kind)) + "计划读取失败";
        return read;
    }
    JsonDoc doc;
    // The list must be there: a success without it is an answer we cannot read, not a shop without plans.
    if (!doc.Parse(text) || !doc.GetText("result.result").starts_with('[')) {
        read.message = std::string(PlanKindShortName(kind)) + "计划读取失败";
        return read;
    }
    const Keys keys = KeysOf(kind);
    // Entries past the page size are ignored even if the answer lists more.
    const int count = std::min(doc.GetCount("result.result"), kPlanTablePageSize);
    for (int i = 0; i < count; ++i) {
        const std::string at = "result.result[" + std::to_string(i) + "].";
        auto get = [&](const char* key) { return doc.GetText(at + key); };
        PlanTableRow row;
        row.plan_id = get("planId");
        // A plan id that is not all digits is left empty.
        if (!IsDigitId(row.plan_id))
            row.plan_id.clear();
        row.spend = get(keys.spend);
        row.name = get("planName");
        row.goods = get(keys.goods);
        row.max_cost_units = get("maxCost");
        row.max_cost = Yuan(row.max_cost_units);
        row.impressions = get(keys.impressions);
        row.clicks = get(keys.clicks);
        // never thousandths under a yuan caption: a spend that does not read shows empty
        row.spend_yuan = ParseWholeUnits(row.spend) ? Yuan(row.spend) : std::string();
        row.turnover = Yuan(get("payGmv"));
        // Any status other than "1", including a missing one, shows as paused.
        row.status = get("status") == "1" ? "推广中" : "暂停";
        const std::string rate = RoundedRatio(row.clicks, row.impressions, 2, 2);
        row.click_rate = rate.empty() || rate == "-" ? rate : rate + "%";
        // Both sides are in thousandths, so the ratio needs no scale. For example, 10000 over
        // 4000: top 1000000, units (2000000 + 4000) / 8000 = 250, which is 2.50.
        row.roi = RoundedRatio(get("payGmv"), row.spend, 0, 2);
        // A scale of -3 turns thousandths into yuan. For example, spend 2500 over 4 clicks: bottom
        // becomes 40, units (5000 + 40) / 80 = 63, which is 0.63.
        row.click_cost = RoundedRatio(row.spend, row.clicks, -3, 2);
        row.orders = get("payOrderNum");
        read.table.rows.push_back(std::move(row));
    }
    read.ok = true;
    return read;
}

PlanTableRead ReadPlanTable(PlatformSession& session, PlanKind kind, std::stop_token stop)
{
    const MerchantAnswer answer = MerchantPost(session, PlanFiguresPath(kind), PlanFiguresBody(), stop);
    if (!answer.arrived) {
        PlanTableRead read;
        read.table.kind = kind;
        read.message = answer.failure.empty() ? "查询失败" : answer.failure;
        // Retryable when no HTTP status came back (0) or the status is 500 or more.
        read.retryable = answer.status == 0 || answer.status >= 500;
        return read;
    }
    return ParsePlanTable(kind, answer.text);
}

} // namespace shangque
