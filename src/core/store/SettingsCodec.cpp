/*
 * Converts control contents to and from one-line settings values: an edit box's line breaks are
 * swapped for a marker, and a combo box's items, selection and text are joined with two markers.
 * The decoders take apart what the encoders build, using LeadingInteger for numbers and SplitPart
 * for item parts. IsExcluded tests a control name against a "|"-separated list.
 */
#include "store/SettingsCodec.h"

#include <climits>

namespace shangque {

namespace {

constexpr std::string_view kLineBreak = "><br><";
constexpr std::string_view kValueMark = "<|>";
constexpr std::string_view kItemMark = "<||>";

// Reads an integer as far as it goes ("12abc" -> 12, "x" -> 0), saturating at the limits.
long long LeadingInteger(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    unsigned long long value = 0;
    // A negative number may reach one past LLONG_MAX, so "-9223372036854775808" gives LLONG_MIN,
    // while the same digits without the sign stop at LLONG_MAX.
    const unsigned long long limit = negative ? static_cast<unsigned long long>(LLONG_MAX) + 1 : LLONG_MAX;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<unsigned long long>(text[i] - '0');
        if (value > limit) {
            value = limit;
            break;
        }
    }
    // A value above LLONG_MAX can only be that negative limit, which cannot be negated as a long
    // long, hence LLONG_MIN directly.
    if (negative)
        return value > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MIN : -static_cast<long long>(value);
    return static_cast<long long>(value);
}

// The text before the first "<|>" and after the last one; a part without the mark gives itself and "".
std::pair<std::string_view, std::string_view> SplitPart(std::string_view part)
{
    std::size_t first = part.find(kValueMark);
    if (first == std::string_view::npos)
        return {part, {}};
    // Taking the number after the last mark means "a<|>x<|>5" gives text "a" and number "5";
    // whatever lies between the marks is dropped.
    std::size_t last = part.rfind(kValueMark);
    return {part.substr(0, first), part.substr(last + kValueMark.size())};
}

} // namespace

std::string EncodeEditText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            // A CR followed by LF is one break, so "a\r\nb" and "a\nb" both encode as "a><br><b".
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += kLineBreak;
        } else if (text[i] == '\n') {
            out += kLineBreak;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string DecodeEditText(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    std::size_t start = 0;
    for (;;) {
        std::size_t at = value.find(kLineBreak, start);
        if (at == std::string::npos)
            break;
        out.append(value, start, at - start);
        out += "\r\n";
        start = at + kLineBreak.size();
    }
    out.append(value, start);
    return out;
}

std::string EncodeCombo(const ComboState& state)
{
    std::string out;
    for (const ComboItem& item : state.items) {
        out += item.text;
        out += kValueMark;
        out += std::to_string(item.value);
        out += kItemMark;
    }
    // The selection and text always close the value, even with no items, so an empty state encodes
    // as "-1<|>" and never as the empty string that DecodeCombo treats as nothing saved.
    out += std::to_string(state.selected);
    out += kValueMark;
    out += state.text;
    return out;
}

std::optional<ComboState> DecodeCombo(const std::string& value)
{
    if (value.empty())
        return std::nullopt;
    std::vector<std::string_view> parts;
    std::string_view rest = value;
    for (;;) {
        std::size_t at = rest.find(kItemMark);
        if (at == std::string_view::npos) {
            parts.push_back(rest);
            break;
        }
        parts.push_back(rest.substr(0, at));
        rest.remove_prefix(at + kItemMark.size());
    }
    ComboState state;
    // Every part but the last is an item; the last holds the selection and text. Example:
    // "a<|>1<||>b<|>2<||>1<|>b" gives items a=1 and b=2, selection 1 and text "b".
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        auto [text, number] = SplitPart(parts[i]);
        state.items.push_back({std::string(text), LeadingInteger(number)});
    }
    auto [selected, text] = SplitPart(parts.back());
    long long index = LeadingInteger(selected);
    state.selected = index >= 0 && index < static_cast<long long>(state.items.size()) ? static_cast<int>(index) : -1;
    state.text = std::string(text);
    return state;
}

bool IsExcluded(const std::string& name, const std::string& exclusions)
{
    if (exclusions.empty())
        return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t bar = exclusions.find('|', start);
        std::size_t end = bar == std::string::npos ? exclusions.size() : bar;
        // The whole segment is compared with name, so "ab|c" does not exclude "a"; an empty name
        // matches only an empty segment, as in "a||b".
        if (exclusions.compare(start, end - start, name) == 0)
            return true;
        if (bar == std::string::npos)
            return false;
        start = bar + 1;
    }
}

} // namespace shangque
