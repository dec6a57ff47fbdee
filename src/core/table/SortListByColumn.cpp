#include "table/SortListByColumn.h"

#include "util/GbkCodec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

namespace shangque {

namespace {

constexpr double kEqualWithin = 0.0000001;
constexpr double kUnreadableTime = -1e18;

int CompareNumbers(double a, double b)
{
    if (std::fabs(a - b) <= kEqualWithin)
        return 0;
    return a < b ? -1 : 1;
}

// The GBK form of a text, with ASCII letters lowered unless case matters. Only single bytes are folded:
// the second byte of a GBK double-byte character may look like a letter and is left alone.
std::string TextKey(const std::string& utf8, bool caseSensitive)
{
    std::string key = Utf8ToGbk(utf8);
    if (caseSensitive)
        return key;
    for (std::size_t i = 0; i < key.size(); ++i) {
        auto b = static_cast<unsigned char>(key[i]);
        if (b >= 0x81 && b <= 0xFE) {
            ++i; // lead byte: skip its trail byte
        } else if (b >= 'A' && b <= 'Z') {
            key[i] = static_cast<char>(b - 'A' + 'a');
        }
    }
    return key;
}

int CompareBytes(const std::string& a, const std::string& b)
{
    int c = a.compare(b); // std::string compares as unsigned char
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Inserts each row into an ordered list of row numbers by binary search, with the placement rules of the
// list header sort: >= last goes last, <= first goes first, an equal middle value goes right after it.
std::vector<std::size_t> InsertionOrder(std::size_t count, const std::function<int(std::size_t, std::size_t)>& cmp)
{
    std::vector<std::size_t> order;
    order.reserve(count);
    for (std::size_t v = 0; v < count; ++v) {
        const std::size_t k = order.size();
        if (k == 0 || cmp(v, order[k - 1]) >= 0) {
            order.push_back(v);
            continue;
        }
        if (cmp(v, order[0]) <= 0) {
            order.insert(order.begin(), v);
            continue;
        }
        std::size_t lo = 1, hi = k; // 1-based positions
        while (lo < hi - 1) {
            std::size_t mid = (lo + hi) / 2;
            int c = cmp(v, order[mid - 1]);
            if (c == 0) {
                lo = mid;
                break;
            }
            if (c > 0)
                lo = mid;
            else
                hi = mid;
        }
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(lo), v);
    }
    return order;
}

bool ReadInt(std::string_view text, std::size_t& i, int maxDigits, int& out)
{
    std::size_t start = i;
    long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && static_cast<int>(i - start) < maxDigits)
        value = value * 10 + (text[i++] - '0');
    out = static_cast<int>(value);
    return i > start;
}

// Skips one separator: an ASCII character from `ascii` or one of the given UTF-8 words.
bool SkipSeparator(std::string_view text, std::size_t& i, std::string_view ascii,
                   std::initializer_list<std::string_view> words)
{
    if (i < text.size() && ascii.find(text[i]) != std::string_view::npos) {
        ++i;
        return true;
    }
    for (std::string_view word : words) {
        if (text.substr(i, word.size()) == word) {
            i += word.size();
            return true;
        }
    }
    return false;
}

long long DaysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

SortKind SortKindFromInt(int kind)
{
    return kind >= 0 && kind <= 3 ? static_cast<SortKind>(kind) : SortKind::Text;
}

double SortNumberValue(const std::string& text)
{
    std::size_t i = text.find_first_not_of(" \t\r\n");
    if (i == std::string::npos)
        return 0;
    if (text[i] == '+')
        ++i;
    double value = 0;
    auto res = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (res.ec != std::errc() || std::isnan(value) || std::isinf(value))
        return 0;
    return value;
}

double SortDateTimeValue(const std::string& text)
{
    std::string_view t = text;
    std::size_t i = t.find_first_not_of(" \t");
    if (i == std::string_view::npos)
        return kUnreadableTime;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!ReadInt(t, i, 4, y) || !SkipSeparator(t, i, "-/.", {"年"}) || !ReadInt(t, i, 2, mo) ||
        !SkipSeparator(t, i, "-/.", {"月"}) || !ReadInt(t, i, 2, d))
        return kUnreadableTime;
    SkipSeparator(t, i, "", {"日"});
    std::size_t before = i;
    while (i < t.size() && (t[i] == ' ' || t[i] == 'T'))
        ++i;
    if (ReadInt(t, i, 2, h)) {
        if (SkipSeparator(t, i, ":", {"时", "點", "点"}) && ReadInt(t, i, 2, mi)) {
            if (SkipSeparator(t, i, ":", {"分"}))
                ReadInt(t, i, 2, s);
        }
    } else {
        i = before;
    }
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        return kUnreadableTime;
    return static_cast<double>(DaysFromCivil(y, mo, d)) * 86400.0 + h * 3600 + mi * 60 + s;
}

std::vector<std::size_t> SortListByColumn(const std::vector<std::string>& column, SortKind kind, bool case_sensitive,
                                          bool ascending)
{
    std::vector<std::size_t> order;
    const std::size_t n = column.size();
    if (kind == SortKind::TrueFalse) {
        // Rows that are not "假" go in front of everything so far, rows that are go last.
        std::vector<std::size_t> front, back;
        for (std::size_t r = 0; r < n; ++r)
            (column[r] == "假" ? back : front).push_back(r);
        order.assign(front.rbegin(), front.rend());
        order.insert(order.end(), back.begin(), back.end());
    } else if (kind == SortKind::Text) {
        std::vector<std::string> keys;
        keys.reserve(n);
        for (const auto& text : column)
            keys.push_back(TextKey(text, case_sensitive));
        order = InsertionOrder(n, [&](std::size_t a, std::size_t b) { return CompareBytes(keys[a], keys[b]); });
    } else {
        std::vector<double> keys;
        keys.reserve(n);
        for (const auto& text : column)
            keys.push_back(kind == SortKind::Number ? SortNumberValue(text) : SortDateTimeValue(text));
        order = InsertionOrder(n, [&](std::size_t a, std::size_t b) { return CompareNumbers(keys[a], keys[b]); });
    }
    if (!ascending)
        std::reverse(order.begin(), order.end());
    return order;
}

} // namespace shangque
