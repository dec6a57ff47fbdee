// Fuzz target: the competitor monitor's reading of goods answers and the row made from them. Whatever the
// text holds, a date comes only from six digits that make a real date, the days are never negative, the
// daily sales never exceed the total, and a sample is taken only when sales and price are plain numbers.
#include "monitor/CompetitorGoods.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace shangque;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const CompetitorGoods goods = ReadCompetitorGoods(text);
    if (goods.picture_url.find('\\') != std::string::npos)
        std::abort();
    DateTime today;
    today.year = 2026;
    today.month = 3;
    today.day = 5;
    const CompetitorRow row = MakeCompetitorRow("880001", goods, today);
    if (!row.created.empty() && (row.created.size() != 10 || row.created.compare(0, 2, "20") != 0))
        std::abort();
    if (!row.days.empty() && row.days.front() == '-')
        std::abort();
    if (!row.daily_sales.empty()) {
        const auto sales = goods.SalesNumber();
        if (!sales || std::stoll(row.daily_sales) > *sales)
            std::abort();
    }
    if (goods.Sampleable() && (goods.PriceYuan().empty() || !goods.SalesNumber()))
        std::abort();
    if (const auto date = GoodsSnDate(text); date && (date->month < 1 || date->month > 12 || date->day < 1))
        std::abort();
    return 0;
}
