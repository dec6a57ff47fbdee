// Fuzz target: the after-sales page reader. Records are cut from the answer's objects; every field stays
// inside its own record, numbers are digits, and the time and amount texts never throw.
#include "monitor/AfterSalesAnswer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace shangque;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const AfterSalesPage page = ReadAfterSalesPage(text);
    if (page.total < 0 || page.records.size() > size)
        std::abort();
    for (const RefundRecord& record : page.records) {
        for (const std::string* number : { &record.recreated_time, &record.refund_amount, &record.goods_id })
            if (number->find_first_not_of("0123456789") != std::string::npos)
                std::abort();
        RefundTimeText(record.recreated_time);
        RefundAmountText(record.refund_amount);
    }
    return 0;
}
