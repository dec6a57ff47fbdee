/*
 * Reads a search page with reference tools. A SAX handler follows nlohmann's parse events by depth
 * and gives one paid flag per element of the root's "items" array. RegexMatcher collects the
 * group-1 captures of four patterns. ReadSearchPageByPatterns runs the parser first, then each
 * pattern on its own over the same text, so the lists need not have equal lengths.
 */
#include "ranking/SearchPagePatterns.h"

#include "extract/RegexMatcher.h"

#include <nlohmann/json.hpp>

#include <string>

namespace shangque {

namespace {

// Follows the parser's events: depth 1 is inside the root object, the items array's elements sit at the
// items depth and their members one deeper.
class PaidFlagReader : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit PaidFlagReader(std::vector<bool>& flags)
        : m_flags(flags)
    {
    }

    // A null "ad" reports nonEmpty false, so the item stays unpaid.
    bool null() override { return Value(Kind::Null, false); }
    bool boolean(bool) override { return Value(Kind::Scalar, true); }
    bool number_integer(number_integer_t) override { return Value(Kind::Scalar, true); }
    bool number_unsigned(number_unsigned_t) override { return Value(Kind::Scalar, true); }
    bool number_float(number_float_t, const string_t&) override { return Value(Kind::Scalar, true); }
    // The empty string is the only non-null scalar that reads as unpaid; numbers and both
    // booleans, false included, mark the item paid.
    bool string(string_t& text) override { return Value(Kind::Scalar, !text.empty()); }
    bool binary(binary_t&) override { return Value(Kind::Scalar, true); }
    bool start_object(std::size_t) override
    {
        // The container is classified at its parent's depth before the depth is raised, so its
        // members land one level deeper.
        Value(Kind::Object, true);
        ++m_depth;
        return true;
    }
    bool start_array(std::size_t) override
    {
        Value(Kind::Array, true);
        ++m_depth;
        return true;
    }
    bool end_object() override { return End(); }
    bool end_array() override { return End(); }
    // Keys are kept only for root members and for members of an items element; deeper keys are
    // ignored.
    bool key(string_t& name) override
    {
        if (m_depth == 1)
            m_rootKey = name;
        else if (m_itemsDepth > 0 && m_depth == m_itemsDepth + 1)
            m_itemKey = name;
        return true;
    }
    // Returning false stops sax_parse, which then returns false.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    bool RootIsNull() const { return m_rootNull; }

private:
    enum class Kind { Null, Scalar, Object, Array };

    bool Value(Kind kind, bool nonEmpty)
    {
        if (m_depth == 0) {
            m_rootNull = kind == Kind::Null;
            m_rootObject = kind == Kind::Object;
        } else if (m_depth == 1 && m_rootObject && m_rootKey == "items") {
            m_flags.clear(); // a repeated member counts as its last value
            // After start_array raises the depth to 2, the array's elements sit there. An items
            // value that is not an array turns tracking off.
            m_itemsDepth = kind == Kind::Array ? 2 : 0;
        } else if (m_itemsDepth > 0 && m_depth == m_itemsDepth) {
            // Each element starts unpaid, and only an "ad" member changes that: [{"ad":"x"},{},3]
            // gives true, false, false.
            m_flags.push_back(false);
            m_itemIsObject = kind == Kind::Object;
            m_itemKey.clear();
        } else if (m_itemsDepth > 0 && m_depth == m_itemsDepth + 1 && m_itemIsObject && m_itemKey == "ad") {
            // A repeated "ad" in one element leaves its last value.
            m_flags.back() = nonEmpty;
        }
        return true;
    }
    bool End()
    {
        --m_depth;
        // Leaving the items array ends tracking, so later "ad" members elsewhere cannot touch the
        // flags.
        if (m_itemsDepth > 0 && m_depth == m_itemsDepth - 1)
            m_itemsDepth = 0;
        return true;
    }

    std::vector<bool>& m_flags;
    int m_depth = 0;
    int m_itemsDepth = 0; // depth inside the items array, 0 when not in it
    bool m_rootNull = false;
    bool m_rootObject = false;
    bool m_itemIsObject = false;
    std::string m_rootKey;
    std::string m_itemKey;
};

} // namespace

bool ReadSearchPaidFlagsByParser(std::string_view text, std::vector<bool>& flags)
{
    flags.clear();
    PaidFlagReader reader(flags);
    // A lone null parses but still counts as not JSON.
    const bool parsed = nlohmann::json::sax_parse(text.begin(), text.end(), &reader) && !reader.RootIsNull();
    if (!parsed)
        flags.clear();
    return parsed;
}

namespace {

// All group-1 texts of a pattern over the text; with skipRepeats a match equal to the one before it is
// skipped (a run of the same id counts once).
void CollectGroups(
    RegexMatcher& matcher, const char* pattern, std::string_view text, std::vector<std::string>& out, bool skipRepeats)
{
    matcher.Execute(pattern, text, false, false, true);
    const int count = matcher.MatchCount();
    out.reserve(static_cast<std::size_t>(count));
    std::string_view previous;
    for (int i = 1; i <= count; ++i) {
        const std::string_view value = matcher.SubMatchView(i, 1);
        // Only neighbouring matches collapse: ids 5, 5, 7, 5 give 5, 7, 5.
        if (skipRepeats && i > 1 && value == previous)
            continue;
        previous = value;
        out.emplace_back(value);
    }
}

} // namespace

SearchItem ReadSearchPageByPatterns(std::string_view text, bool* isJson)
{
    SearchItem items;
    // The flag count comes from the parser and can differ from the lengths of the pattern lists.
    const bool parsed = ReadSearchPaidFlagsByParser(text, items.paid);
    if (isJson)
        *isJson = parsed;
    RegexMatcher matcher;
    CollectGroups(matcher, kSearchGoodsIdPattern, text, items.goods_ids, true);
    CollectGroups(matcher, kSearchPricePattern, text, items.prices, false);
    CollectGroups(matcher, kSearchSalesPattern, text, items.sales, false);
    CollectGroups(matcher, kSearchNamePattern, text, items.names, false);
    return items;
}

} // namespace shangque
