/*
 * Turns a tracking row into display cells in the same order as the captions, with the running
 * number written as decimal text.
 */
#include "backend/TrackingRow.h"

namespace shangque {

const std::array<std::string, TrackingRow::kColumnCount>& TrackingRow::Captions()
{
    static const std::array<std::string, kColumnCount> captions { "序号", "是否签收", "单号", "快递公司", "最近更新时间",
        "最近物流", "首发时间", "首条物流" };
    return captions;
}

std::array<std::string, TrackingRow::kColumnCount> TrackingRow::Cells() const
{
    return { std::to_string(number), signed_mark, tracking_number, courier, latest_time, latest_text, first_time,
        first_text };
}

} // namespace shangque
