// Fuzz target: the shop data's reading of traffic answers and its rate shifting. A failure always has a
// message and no rows; a rate is empty or a plain decimal number.
#include "backend/ShopDailyData.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace shangque;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ShopDataRead read = ShopDailyData::ParseTrafficAnswer(text);
    if (!read.ok && (read.message.empty() || !read.rows.empty()))
        std::abort();
    for (const GoodsTrafficRow& row : read.rows)
        if (row.rate.find_first_not_of("-0123456789.") != std::string::npos)
            std::abort();
    const std::string percent = ShopDailyData::RateAsPercent(text.substr(0, 64));
    if (percent.find_first_not_of("-0123456789.") != std::string::npos || percent.ends_with("."))
        std::abort();
    return 0;
}
