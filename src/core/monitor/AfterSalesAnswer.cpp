/*
 * Reads one page of the after-sales list without trusting its shape. A hand-written scanner cuts
 * the text into the objects that directly hold the order-number key, and small marker searches
 * read each field inside its own record. Success and the error text also come from marker
 * searches. Only an answer that succeeded and is complete is then parsed as JSON, to confirm that
 * its structure and record count match what the scanner found.
 */
#include "monitor/AfterSalesAnswer.h"

#include "util/Encoding.h"
#include "util/Money.h"
#include "util/Text.h"
#include "util/TimeText.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace shangque {

namespace {

constexpr std::string_view kOrderKey = R"("orderSn":")";

// The records: every object that directly holds the order-number key, in answer order. `complete` is false
// when the text ends inside a string or an object.
std::vector<std::string_view> CutRecords(std::string_view text, bool& complete)
{
    // A stack of the objects still open; `record` marks an object whose own keys included the
    // order key.
    struct Open {
        std::size_t start;
        bool record;
    };
    std::vector<Open> open;
    std::vector<std::string_view> records;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash skips the next character, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            // Only the innermost open object is marked, so a wrapper around the list never counts
            // as a record.
            if (!open.empty() && text.compare(i, kOrderKey.size(), kOrderKey) == 0)
                open.back().record = true;
            inString = true;
        } else if (c == '{') {
            open.push_back({ i, false });
        } else if (c == '}' && !open.empty()) {
            if (open.back().record)
                records.push_back(text.substr(open.back().start, i - open.back().start + 1));
            open.pop_back();
        }
    }
    // For example, text cut off after `{"orderSn":"12` leaves the scanner inside a string, so
    // complete is false.
    complete = !inString && open.empty();
    return records;
}

// A string value after the marker, up to its closing quote, escapes resolved; "" when the marker is missing.
std::string StringAfter(std::string_view record, std::string_view marker)
{
    const std::size_t at = record.find(marker);
    if (at == std::string_view::npos)
        return {};
    const std::size_t begin = at + marker.size();
    std::size_t end = begin;
    while (end < record.size() && record[end] != '"') {
        if (record[end] == '\\')
            ++end;
        ++end;
    }
    // A backslash as the last character pushes end one past the size; the min keeps the cut inside
    // the record.
    return UnescapeUnicode(record.substr(begin, std::min(end, record.size()) - begin));
}

// The digits of a number value after the marker (a quoted number too); "" when there are none.
std::string DigitsAfter(std::string_view record, std::string_view marker)
{
    const std::size_t at = record.find(marker);
    if (at == std::string_view::npos)
        return {};
    std::size_t pos = at + marker.size();
    // Spaces and an opening quote are skipped, so 123 and "123" both give 123; a minus sign gives
    // "" and 12.5 gives 12.
    while (pos < record.size() && (record[pos] == ' ' || record[pos] == '"'))
        ++pos;
    std::size_t end = pos;
    while (end < record.size() && record[end] >= '0' && record[end] <= '9')
        ++end;
    return std::string(record.substr(pos, end - pos));
}

} // namespace

AfterSalesPage ReadAfterSalesPage(std::string_view text)
{
    AfterSalesPage page;
    page.success = FindText(text, R"("errorMsg":null)", 1, false) > 0;
    if (!page.success) {
        // The error_msg text is unescaped here; the errorMsg fallback comes through StringAfter,
        // which unescapes on its own.
        page.error_message = TextBetween(text, R"("error_msg":")", "\"");
        if (page.error_message.empty())
            page.error_message = StringAfter(text, R"("errorMsg":")");
        else
            page.error_message = UnescapeUnicode(page.error_message);
    }
    // An empty marker is found at position 0, so the digits are read from the start of the text
    // between the total key and the next comma.
    const std::string total = DigitsAfter(TextBetween(text, R"("total":)", ","), "");
    // At most 17 digits always fit a long long, so stoll cannot go out of range.
    if (!total.empty() && total.size() < 18)
        page.total = std::stoll(total);
    for (std::string_view record : CutRecords(text, page.complete)) {
        RefundRecord item;
        item.order_sn = StringAfter(record, kOrderKey);
        item.recreated_time = DigitsAfter(record, R"("recreatedTime":)");
        item.refund_amount = DigitsAfter(record, R"("refundAmount":)");
        item.goods_id = DigitsAfter(record, R"("goodsId":)");
        item.user_name = StringAfter(record, R"("userName":")");
        item.user_phone = StringAfter(record, R"("userPhone":")");
        page.records.push_back(std::move(item));
    }
    if (page.success && page.complete) {
        // Parsing without exceptions gives a discarded value for bad JSON; that value is not an
        // object, so understood stays false.
        const auto json = nlohmann::json::parse(text, nullptr, false);
        const auto* result = json.is_object() && json.contains("result") ? &json["result"] : nullptr;
        // A count that differs from the list length means the scanner cut more or fewer objects
        // than the list holds.
        page.understood = result && result->is_object() && result->contains("total")
            && (*result)["total"].is_number_integer() && result->contains("list") && (*result)["list"].is_array()
            && (*result)["list"].size() == page.records.size() && json.contains("errorMsg")
            && json["errorMsg"].is_null();
    }
    return page;
}

std::string RefundTimeText(const std::string& recreated_time)
{
    long long value = 0;
    const char* begin = recreated_time.data();
    const char* end = begin + recreated_time.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The whole text must be one number: "17x" or "" gives "" rather than a time read from part of
    // the text.
    if (recreated_time.empty() || error != std::errc() || stop != end)
        return {};
    return FormatDateTime(UnixToTime(value));
}

std::string RefundAmountText(const std::string& refund_amount)
{
    const auto units = ParseWholeUnits(refund_amount);
    // An empty or unreadable amount leaves the cell empty.
    if (refund_amount.empty() || !units)
        return {};
    return FormatDecimalUnits(*units, kHundredths);
}

} // namespace shangque
