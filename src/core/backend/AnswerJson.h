#pragma once
// Reading the promotion answers per element: every list entry is a JSON object read on its own, so an
// entry that carries an extra member, or lacks one, can never take a value from its neighbour.
//
//   const Json answer = Json::parse(body, nullptr, false);
//   for (const Json* goods : ObjectsWith(answer, "planGoodsId"))
//       if (auto bid = WholeMember(*goods, "bid")) ...
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shangque::answer_json {

using Json = nlohmann::json;

// The objects anywhere in `value` (depth first, in document order) that have the member `key`.
inline void CollectObjectsWith(const Json& value, const char* key, std::vector<const Json*>& found)
{
    if (value.is_object()) {
        if (value.contains(key))
            found.push_back(&value);
        for (const auto& member : value)
            CollectObjectsWith(member, key, found);
    } else if (value.is_array()) {
        for (const auto& item : value)
            CollectObjectsWith(item, key, found);
    }
}

inline std::vector<const Json*> ObjectsWith(const Json& value, const char* key)
{
    std::vector<const Json*> found;
    CollectObjectsWith(value, key, found);
    return found;
}

// A whole number member (not a boolean, not a fraction) of 0 or more.
inline std::optional<std::int64_t> WholeMember(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    if (found->is_number_unsigned() && found->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(found->get<std::uint64_t>());
    if (found->is_number_integer() && found->get<std::int64_t>() >= 0)
        return found->get<std::int64_t>();
    return std::nullopt;
}

// An id as digit text: an unsigned number, or a string of digits.
inline std::optional<std::string> IdMember(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    if (found->is_number_unsigned())
        return std::to_string(found->get<std::uint64_t>());
    if (found->is_number_integer() && found->get<std::int64_t>() >= 0)
        return std::to_string(found->get<std::int64_t>());
    if (found->is_string()) {
        const std::string text = found->get<std::string>();
        if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos)
            return text;
    }
    return std::nullopt;
}

inline std::optional<std::string> TextMember(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

// Whether the answer holds a list at all (an empty one included): an array anywhere under "result".
inline bool HasList(const Json& answer)
{
    const auto result = answer.find("result");
    if (result == answer.end())
        return false;
    if (result->is_array())
        return true;
    if (result->is_object())
        for (const auto& member : *result)
            if (member.is_array())
                return true;
    return false;
}

// "success": true at the top of a JSON object.
inline bool Succeeded(const Json& answer)
{
    if (!answer.is_object())
        return false;
    const auto found = answer.find("success");
    return found != answer.end() && found->is_boolean() && found->get<bool>();
}

} // namespace shangque::answer_json
