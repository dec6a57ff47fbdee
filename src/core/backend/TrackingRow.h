#pragma once
// One row of the parcel tracking list: whether the parcel was signed for, its number and courier, the
// time and text of the latest and of the first tracking record (China time).
#include <array>
#include <cstddef>
#include <string>

namespace shangque {

struct TrackingRow {
    int number = 0;          // "序号"
    std::string signed_mark; // "是否签收": "签" or ""
    std::string tracking_number;
    std::string courier;
    std::string latest_time;
    std::string latest_text;
    std::string first_time;
    std::string first_text;

    static constexpr std::size_t kColumnCount = 8;
    static constexpr int kNumberColumn = 2;
    // "序号", "是否签收", "单号", "快递公司", "最近更新时间", "最近物流", "首发时间", "首条物流"
    static const std::array<std::string, kColumnCount>& Captions();
    std::array<std::string, kColumnCount> Cells() const;
};

} // namespace shangque
