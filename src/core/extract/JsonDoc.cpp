/*
 * Keeps one JSON value (an ordered_json root plus a has-value flag) that is addressed by paths
 * such as "a.b[2].c". Reads go through Find and never change the document. Sets go through
 * SetValue and Walk, which create missing objects and arrays along the path. Text comes out of a
 * writer of its own: keys stay in insertion order, a fixed set of characters is escaped, and
 * floats take the shortest form that reads back the same. After a failed Parse the document has no
 * value, so reads give empty results and the next set starts a fresh object.
 */
#include "extract/JsonDoc.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace shangque {

namespace {

using Json = nlohmann::ordered_json;

// Deeper documents are refused by Parse/SetRaw: no response nests like this, and the writer recurses.
constexpr int kMaxDepth = 512;
// A set at a larger index is refused rather than filling memory with nulls.
constexpr std::size_t kMaxSetIndex = 1000000;

// One path step: a member name when isIndex is false, an array index when it is true.
struct Token {
    bool isIndex = false;
    std::string name;
    std::size_t index = 0;
};

// "a.b[2].c" -> a, b, [2], c. "[0].x" -> [0], x. "" -> no tokens. nullopt when the path is malformed.
std::optional<std::vector<Token>> ParsePath(std::string_view path)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    const std::size_t n = path.size();
    // A path that opens with '[' starts with an index, so "[0].x" has no leading name.
    bool expectName = path.empty() || path[0] != '[';
    while (i < n) {
        if (expectName) {
            std::size_t start = i;
            while (i < n && path[i] != '.' && path[i] != '[' && path[i] != ']')
                ++i;
            // An empty name is malformed, as in "a..b" or "]x".
            if (i == start)
                return std::nullopt;
            tokens.push_back({false, std::string(path.substr(start, i - start)), 0});
        }
        while (i < n && path[i] == '[') {
            std::size_t close = path.find(']', i);
            // "[]" is refused, and so is any index of more than 18 digits, which keeps value * 10
            // below the limit of a 64-bit size_t.
            if (close == std::string_view::npos || close == i + 1 || close - i > 19)
                return std::nullopt;
            std::size_t value = 0;
            for (std::size_t k = i + 1; k < close; ++k) {
                if (path[k] < '0' || path[k] > '9')
                    return std::nullopt;
                value = value * 10 + static_cast<std::size_t>(path[k] - '0');
            }
            tokens.push_back({true, {}, value});
            i = close + 1;
        }
        if (i < n) {
            // Only a '.' may follow a step, and never at the end: both "a]" and "a." are
            // malformed.
            if (path[i] != '.' || i + 1 == n)
                return std::nullopt;
            ++i;
        }
        expectName = true;
    }
    return tokens;
}

// Counts bracket nesting outside strings without checking the syntax, so that overly deep text is
// refused before the parser recurses into it.
bool TooDeep(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// nullopt for invalid text (or nesting beyond kMaxDepth).
std::optional<Json> ParseValue(std::string_view text)
{
    if (TooDeep(text))
        return std::nullopt;
    // With exceptions off, bad text yields a discarded value instead of throwing.
    Json value = Json::parse(text.begin(), text.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

// JavaScript's shortest form: digits that read back to the same double, fixed notation for
// 1e-7 <= |v| < 1e21, otherwise d.ddde+x.
std::string FormatShortest(double v)
{
    if (std::isnan(v) || std::isinf(v))
        return "null";
    if (v == 0)
        return "0";
    char buf[64];
    // Scientific output without a precision gives the shortest digits that read back to the same
    // double. For 1234.5 that is "1.2345e+03": the exponent is 3, the digits "12345" (k=5) and
    // point=4, so the second branch gives "1234.5".
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    std::string sign;
    if (sci[0] == '-') {
        sign = "-";
        sci.erase(0, 1);
    }
    std::size_t e = sci.find('e');
    int exponent = std::stoi(sci.substr(e + 1));
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.')
            digits += c;
    const int k = static_cast<int>(digits.size());
    const int point = exponent + 1; // digits before the decimal point
    std::string out;
    // Example: 1e20 gives digits "1" with point 21, so the result is "1" followed by 20 zeros.
    // 1e21 has point 22 and goes to the exponent form "1e+21".
    if (point >= k && point <= 21) {
        out = digits + std::string(static_cast<std::size_t>(point - k), '0');
    } else if (point > 0 && point <= 21) {
        out = digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
    } else if (point > -6 && point <= 0) {
        out = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else {
        out = digits.substr(0, 1);
        if (k > 1)
            out += "." + digits.substr(1);
        // Example: 1.5e-7 gives "1.5e-7".
        out += (exponent >= 0 ? "e+" : "e-") + std::to_string(std::abs(exponent));
    }
    return sign + out;
}

bool NeedsUnicodeEscape(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x600 && c <= 0x604) || c == 0x70F ||
           c == 0x17B4 || c == 0x17B5 || (c >= 0x200C && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFF);
}

// Decodes one UTF-8 sequence at text[i]; advances i. An invalid byte gives U+FFFD and advances by one.
char32_t DecodeUtf8(std::string_view text, std::size_t& i)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    // The lead byte decides the length: for example 0xE4 gives 3. Continuation bytes, C0, C1 and
    // F5–FF give 0 and are invalid.
    int length = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 && b0 <= 0xEF ? 3 : b0 >= 0xC2 && b0 <= 0xDF ? 2 : 0;
    // A sequence cut short by the end of the text is invalid too.
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the lead byte's payload bits: for length 3 the mask is 0xFF >> 4 = 0x0F.
    char32_t c = b0 & (0xFF >> (length + 1));
    for (int k = 1; k < length; ++k) {
        unsigned char b = byte(i + static_cast<std::size_t>(k));
        // Only one byte is consumed, so the byte that broke the sequence is decoded again on its
        // own.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (E0 80 80 decodes below 0x800), surrogates, and anything past
    // U+10FFFF (F4 90 80 80 gives 0x110000).
    if (c < kMin[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<std::size_t>(length);
    return c;
}

void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t start = i;
        char32_t c = DecodeUtf8(text, i);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            if (NeedsUnicodeEscape(c)) { // an invalid byte decodes as U+FFFD and is written as \ufffd
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                out += buf;
            } else {
                // A character that needs no escape is copied as its original bytes, not
                // re-encoded.
                out.append(text.substr(start, i - start));
            }
        }
    }
    out += '"';
}

void AppendValue(std::string& out, const Json& value)
{
    switch (value.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        // ordered_json keeps insertion order, so keys come out in the order they were first set.
        for (const auto& [key, member] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            AppendQuoted(out, key);
            out += ':';
            AppendValue(out, member);
        }
        out += '}';
        break;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first)
                out += ',';
            first = false;
            AppendValue(out, element);
        }
        out += ']';
        break;
    }
    case Json::value_t::string: AppendQuoted(out, value.get_ref<const std::string&>()); break;
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
    case Json::value_t::number_integer: out += std::to_string(value.get<std::int64_t>()); break;
    case Json::value_t::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); break;
    // Floats go out in the shortest form, integers in full; NaN and infinity become null.
    case Json::value_t::number_float: out += FormatShortest(value.get<double>()); break;
    default: out += "null"; break;
    }
}

// Read-only lookup that never creates anything. It returns nullptr for a malformed path, a missing
// member, an out-of-range index or a step through the wrong kind of value. An empty path gives the
// root.
const Json* Find(const Json& root, std::string_view path)
{
    auto tokens = ParsePath(path);
    if (!tokens)
        return nullptr;
    const Json* cur = &root;
    for (std::size_t t = 0; t < tokens->size(); ++t) {
        const Token& token = (*tokens)[t];
        if (t > 0 && cur->is_null())
            return nullptr;
        if (token.isIndex) {
            if (!cur->is_array() || token.index >= cur->size())
                return nullptr;
            cur = &(*cur)[token.index];
        } else {
            if (!cur->is_object())
                return nullptr;
            auto it = cur->find(token.name);
            if (it == cur->end())
                return nullptr;
            cur = &*it;
        }
    }
    return cur;
}

// Walks the path as the set operations do, creating what is missing, and returns the value slot at its end
// (to be assigned by the caller); nullptr when the path is malformed or runs through a text, number or
// boolean (or asks a member of an array), which cannot hold it.
Json* Walk(Json& root, const std::vector<Token>& tokens)
{
    Json* cur = &root;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        const bool last = t + 1 == tokens.size();
        const bool nextIsIndex = !last && tokens[t + 1].isIndex;
        Json* child = nullptr;
        if (token.isIndex) {
            // Whatever stands at an index step and is not an array is replaced by an empty array.
            if (!cur->is_array())
                *cur = Json::array();
            // Pads with nulls up to the index: setting series[3] on an empty array pushes four
            // nulls. SetValue caps the index at kMaxSetIndex.
            while (cur->size() <= token.index)
                cur->push_back(nullptr);
            child = &(*cur)[token.index];
        } else {
            if (cur->is_null())
                *cur = Json::object();
            if (!cur->is_object())
                return nullptr;
            child = &(*cur)[token.name];
        }
        // Prepares the child for the next step: an array for an index, and an object for a name
        // when the child is null. A child holding a scalar makes the next name step return
        // nullptr.
        if (nextIsIndex) {
            if (!child->is_array())
                *child = Json::array();
        } else if (!last && child->is_null()) {
            *child = Json::object();
        }
        cur = child;
    }
    return cur;
}

// "%.13g", without regard to the C locale's decimal point.
std::string FormatG13(double v)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 13);
    return std::string(buf, res.ptr);
}

} // namespace

JsonDoc::JsonDoc() : m_root(Json::object()) {}

bool JsonDoc::Parse(std::string_view text)
{
    auto value = ParseValue(text);
    // The JSON text "null" counts as a failure too.
    if (!value || value->is_null()) {
        // The next set sees no value and starts again from an empty object.
        m_root = Json();
        m_hasValue = false;
        return false;
    }
    m_root = std::move(*value);
    m_hasValue = true;
    return true;
}

void JsonDoc::Clear()
{
    m_root = Json::object();
    m_hasValue = true;
}

std::string JsonDoc::GetText(std::string_view path) const
{
    if (!m_hasValue)
        return {};
    const Json* value = Find(m_root, path);
    if (!value)
        return {};
    switch (value->type()) {
    case Json::value_t::string: return value->get<std::string>();
    case Json::value_t::number_integer: return std::to_string(value->get<std::int64_t>());
    case Json::value_t::number_unsigned: return std::to_string(value->get<std::uint64_t>());
    // This reads differently from ToText: 0.1 + 0.2 reads "0.3" here but is written
    // "0.30000000000000004".
    case Json::value_t::number_float: return FormatG13(value->get<double>());
    case Json::value_t::boolean: return value->get<bool>() ? "true" : "false";
    case Json::value_t::object:
    // Objects and arrays come back as JSON text; null and a missing value give "".
    case Json::value_t::array: return Serialize(*value);
    default: return {};
    }
}

int JsonDoc::GetCount(std::string_view path) const
{
    if (!m_hasValue)
        return 0;
    const Json* value = Find(m_root, path);
    if (!value || !(value->is_array() || value->is_object()))
        return 0;
    return static_cast<int>(value->size());
}

namespace {

// Assigns value at path with the set-walk rules; a value left null becomes an empty object.
void SetValue(Json& root, bool& hasValue, std::string_view path, Json value)
{
    auto tokens = ParsePath(path);
    if (!tokens)
        return;
    // A single index above kMaxSetIndex drops the whole set and leaves the document unchanged.
    for (const Token& token : *tokens)
        if (token.isIndex && token.index > kMaxSetIndex)
            return;
    // A document without a value becomes an empty object, even when the walk below then fails.
    if (!hasValue) {
        root = Json::object();
        hasValue = true;
    }
    Json* slot = Walk(root, *tokens);
    if (!slot)
        return;
    *slot = std::move(value);
    // A null value (SetRaw of invalid text or of "null") is stored as {}.
    if (slot->is_null())
        *slot = Json::object();
}

} // namespace

void JsonDoc::SetText(std::string_view path, std::string_view text)
{
    std::string stored;
    stored.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only CR LF pairs collapse: "a\r\nb" is stored as "a\nb", while a lone '\r' is kept.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        stored += text[i];
    }
    SetValue(m_root, m_hasValue, path, Json(std::move(stored)));
}

void JsonDoc::SetRaw(std::string_view path, std::string_view jsonText)
{
    auto value = ParseValue(jsonText);
    // Invalid JSON text becomes null, which SetValue stores as {}.
    SetValue(m_root, m_hasValue, path, value ? std::move(*value) : Json());
}

void JsonDoc::SetBool(std::string_view path, bool value)
{
    SetValue(m_root, m_hasValue, path, Json(value));
}

namespace {

// The array at path, made an empty array first when missing or when its JSON is shorter than two
// characters; nullptr when something else (an object, a longer text) stands there.
Json* ArrayForPush(Json& root, bool& hasValue, std::string_view path)
{
    const Json* existing = hasValue ? Find(root, path) : nullptr;
    // A missing slot, or one whose JSON is a single character (such as 7), is replaced by an empty
    // array. Anything else that is not an array, null included, refuses the push.
    if (!existing || JsonDoc::Serialize(*existing).size() < 2)
        SetValue(root, hasValue, path, Json::array());
    // Find hands back a const pointer, but the root belongs to this document and is not const.
    Json* target = const_cast<Json*>(Find(root, path)); // root is ours and not const
    return target && target->is_array() ? target : nullptr;
}

} // namespace

int JsonDoc::Push(std::string_view path, std::string_view jsonText)
{
    Json* array = ArrayForPush(m_root, m_hasValue, path);
    // A refused push returns the current Length, which is 0 for anything but an array.
    if (!array)
        return Length(path);
    auto value = ParseValue(jsonText);
    // Invalid item text pushes {}, which BuildTrendOptions relies on when it pushes "{}" and then
    // sets fields by index.
    array->push_back(value ? std::move(*value) : Json::object());
    return static_cast<int>(array->size());
}

int JsonDoc::PushTexts(std::string_view path, std::string_view list)
{
    // Splits on every comma with no quoting: "a,,b," gives "a", "" and "b". The empty piece after
    // a final comma is dropped, and an empty list adds nothing and creates no array.
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) {
            if (start < list.size())
                pieces.push_back(list.substr(start));
            break;
        }
        pieces.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    if (pieces.empty())
        return Length(path);
    Json* array = ArrayForPush(m_root, m_hasValue, path);
    if (!array)
        return Length(path);
    for (auto piece : pieces)
        array->push_back(std::string(piece));
    return static_cast<int>(array->size());
}

int JsonDoc::Length(std::string_view path) const
{
    if (!m_hasValue)
        return 0;
    const Json* value = Find(m_root, path);
    // Only arrays count here, unlike GetCount, which also counts the members of an object.
    return value && value->is_array() ? static_cast<int>(value->size()) : 0;
}

std::string JsonDoc::GetString(std::string_view path) const
{
    if (!m_hasValue)
        return {};
    const Json* value = Find(m_root, path);
    if (!value)
        return {};
    // A string comes back unescaped. Any other value is serialized and loses one leading and one
    // trailing quote, so null gives "null" and numbers take the shortest form.
    if (value->is_string())
        return value->get<std::string>();
    std::string text = Serialize(*value);
    if (!text.empty() && text.front() == '"')
        text.erase(0, 1);
    if (!text.empty() && text.back() == '"')
        text.pop_back();
    return text;
}

std::string JsonDoc::ToText() const
{
    // Without a value the text is "", not "null".
    return m_hasValue ? Serialize(m_root) : std::string();
}

std::string JsonDoc::Serialize(const nlohmann::ordered_json& value)
{
    std::string out;
    AppendValue(out, value);
    return out;
}

std::string JsonDoc::Quote(std::string_view text)
{
    std::string out;
    AppendQuoted(out, text);
    return out;
}

} // namespace shangque
