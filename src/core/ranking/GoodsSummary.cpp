/*
 * Checks and cleans goods ids, turns a price in hundredths of a yuan into yuan text, and reads a
 * goods item's sales, lowest group price and thumbnail. Read builds the request from the
 * "public_api" host and the id, fetches the text and hands it to FromText, which marks the summary
 * read only when the JSON parses; any failure gives an empty summary.
 */
#include "ranking/GoodsSummary.h"

#include "extract/JsonDoc.h"
#include "web/Hosts.h"
#include "web/HttpClient.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace shangque {

bool IsGoodsId(std::string_view text)
{
    // Only ASCII digits count: no sign, space or decimal point.
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool CleanGoodsIdLines(std::vector<std::string>& lines, std::string* bad)
{
    std::vector<std::string> kept;
    kept.reserve(lines.size());
    for (const std::string& line : lines) {
        // Lines of only spaces, tabs or CR are dropped; the others are trimmed of them at both
        // ends.
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos)
            continue;
        const std::size_t last = line.find_last_not_of(" \t\r");
        std::string id = line.substr(first, last - first + 1);
        // The first bad line stops the cleaning: lines stays unchanged and bad receives that line
        // untrimmed.
        if (!IsGoodsId(id)) {
            if (bad)
                *bad = line;
            return false;
        }
        kept.push_back(std::move(id));
    }
    lines = std::move(kept);
    return true;
}

std::string CentsToYuanText(std::string_view cents)
{
    if (cents.empty())
        return {};
    if (IsGoodsId(cents)) { // plain digits: exact integer arithmetic, no rounding
        std::string digits(cents);
        // Padding to three digits leaves at least one whole digit: "5" becomes "005", giving "0"
        // and "05", so "0.05".
        while (digits.size() < 3)
            digits.insert(digits.begin(), '0');
        std::string whole = digits.substr(0, digits.size() - 2);
        std::string fraction = digits.substr(digits.size() - 2);
        // Leading zeros go but the last digit stays: "0012345" gives "00123" then "123" and "45",
        // so "123.45"; "1200" gives "12" and "00", trimmed to nothing, so "12".
        whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
        return fraction.empty() ? whole : whole + "." + fraction;
    }
    // Other text is parsed as a double and divided by 100, "12.5" giving "0.125"; a parse failure
    // leaves 0, so "0".
    double value = 0;
    const char* begin = cents.data();
    std::from_chars(begin, begin + cents.size(), value);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value / 100.0);
    return buffer;
}

std::string GoodsSummary::PriceYuan() const { return CentsToYuanText(min_group_price); }

GoodsSummary GoodsSummary::FromText(std::string_view text)
{
    GoodsSummary summary;
    JsonDoc doc;
    if (!doc.Parse(text))
        return summary;
    summary.read = true;
    summary.sales = doc.GetText("sales");
    summary.min_group_price = doc.GetText("min_group_price");
    summary.thumb_url = doc.GetText("thumb_url");
    return summary;
}

GoodsSummary GoodsSummary::Read(const std::string& goods_id, std::stop_token stop)
{
    const std::string host = Hosts::Get("public_api");
    if (!IsGoodsId(goods_id) || host.empty())
        return {};
    HttpRequest request;
    request.url = host + "/v3/goods/" + goods_id;
    request.stop = stop;
    const std::string text = HttpClient::FetchText(request);
    // A transport error or a status of 400 or more gives an empty summary whose read flag stays
    // false.
    if (request.error.failed() || request.status >= 400)
        return {};
    return FromText(text);
}

} // namespace shangque
