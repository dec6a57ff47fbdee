#pragma once
// Reader of one page of the merchant backend's after-sales list. The answer is cut into its records (the
// JSON objects that carry an "orderSn"), and each field is read inside its own record, so a record that
// lacks a field leaves that cell empty instead of shifting the following records' values.
//
//   AfterSalesPage page = ReadAfterSalesPage(text);
//   if (!page.success) Stop("退款监控错误：" + page.error_message);
#include <string>
#include <string_view>
#include <vector>

namespace shangque {

// One application as the list gives it; empty texts for missing fields.
struct RefundRecord {
    std::string order_sn;
    std::string recreated_time; // digits: Unix seconds, or milliseconds above 9999999999
    std::string refund_amount; // digits, hundredths of a yuan
    std::string goods_id;
    std::string user_name;
    std::string user_phone;
};

struct AfterSalesPage {
    bool success = false; // the answer contains "errorMsg":null
    bool complete = false; // the answer's objects all close (not cut off)
    // The page is understood: a JSON object with "errorMsg" null, its "result" holding the number "total"
    // and the array "list", and one record read for every element of that list. A success answer that is
    // not understood is a failure, never an empty page.
    bool understood = false;
    std::string error_message; // the backend's error_msg (or errorMsg) when not success
    long long total = 0;
    std::vector<RefundRecord> records;
};

AfterSalesPage ReadAfterSalesPage(std::string_view text);

// "申请时间": the application time in China time, "YYYY-MM-DD hh:mm:ss"; "" for no digits.
std::string RefundTimeText(const std::string& recreated_time);
// "退款金额": hundredths of a yuan as yuan in the shortest form (1990 → "19.9"); "" for no digits.
std::string RefundAmountText(const std::string& refund_amount);

} // namespace shangque
