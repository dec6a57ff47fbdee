// Fuzz target: the reading of the real-time plan lists that the limit raiser writes from. Whatever the
// answer holds, a row that would be written has an all-digits plan id and a whole, non-negative spend, and
// its new limit is never below the minimum; the tables hold at most one page of plans.
#include "backend/LimitRaiser.h"
#include "backend/PlanTable.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace shangque;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (PlanKind kind : { PlanKind::Search, PlanKind::Scene }) {
        const PlanTableRead read = ParsePlanTable(kind, text);
        if (!read.ok)
            continue;
        if (read.table.rows.size() > static_cast<std::size_t>(kPlanTablePageSize))
            std::abort();
        for (const PlanTableRow& row : read.table.rows) {
            if (!row.plan_id.empty() && row.plan_id.find_first_not_of("0123456789") != std::string::npos)
                std::abort();
            const auto spend = row.SpendUnits();
            if (spend && *spend < 0)
                std::abort();
            if (spend) {
                const auto limit = LimitRaiser::NewLimit(50000, *spend);
                if (limit && *limit < LimitRaiser::kMinimumLimit)
                    std::abort();
            }
        }
    }
    RoundedRatio(text.substr(0, 24), text.size() > 24 ? text.substr(24, 24) : "7", 2, 2);
    return 0;
}
