#pragma once
// The promotion plans of one kind with today's figures, as the limit-raising window shows them: one row
// per plan in the platform's order (at most 100), its visible cells and, beside them, the plan id and
// today's spend exactly as received (thousandths of a yuan). Read from the real-time plan lists.
//
//   PlanTableRead read = ReadPlanTable(session, PlanKind::Search, stop);
//   if (!read.ok) Show(read.message);
//   for (const PlanTableRow& row : read.table.rows) row.Cells(n) ...
#include "backend/PlanKind.h"

#include <array>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace shangque {

class PlatformSession;

struct PlanTableRow {
    std::string plan_id; // digit text of any length; "" when the answer held none usable
    std::string spend; // today's spend as received; "" when missing
    std::string name; // "计划名称"
    std::string goods; // "商品数"
    std::string max_cost; // "消耗上限(元)" (in yuan)
    std::string max_cost_units; // the limit as received (thousandths)
    std::string impressions;
    std::string clicks;
    std::string spend_yuan; // "今日消耗(元)"
    std::string turnover; // "今日交易额(元)"
    std::string status; // "推广中" or "暂停"
    std::string click_rate;
    std::string roi;
    std::string click_cost;
    std::string orders;

    // Today's spend in thousandths when it is a whole number of them; nullopt otherwise.
    std::optional<std::int64_t> SpendUnits() const;
    // The limit the same way.
    std::optional<std::int64_t> LimitUnits() const;
    // The 13 cells in caption order, "序号" = number.
    std::array<std::string, 13> Cells(int number) const;
};

struct PlanTable {
    PlanKind kind = PlanKind::Search;
    std::vector<PlanTableRow> rows;
};

struct PlanTableRead {
    bool ok = false;
    std::string message; // why not: the platform's error text, or a failure of our own
    bool retryable = false; // no answer came (network, server error): another try may get one
    PlanTable table;
};

inline constexpr int kPlanTablePageSize = 100;

const std::array<const char*, 13>& PlanTableCaptions();
// "搜索推广" / "场景推广" and the short "搜索" / "场景".
const char* PlanKindName(PlanKind kind);
const char* PlanKindShortName(PlanKind kind);

std::string PlanFiguresPath(PlanKind kind);
// {"pageNumber":1,"pageSize":100}
std::string PlanFiguresBody();

// Requests and reads the real-time list of one kind.
PlanTableRead ReadPlanTable(PlatformSession& session, PlanKind kind, std::stop_token stop = {});
// Reads an answer of the real-time list (the success test included).
PlanTableRead ParsePlanTable(PlanKind kind, std::string_view text);

// Ratios as the table shows them, from whole numbers: a / b rounded half up to `decimals` places, in
// the shortest form; "0" for 0 / 0, "-" for a / 0 with a > 0, "" when either is unreadable.
std::string RoundedRatio(std::string_view numerator, std::string_view denominator, int scaleDigits, int decimals);

} // namespace shangque
