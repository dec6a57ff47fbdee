#pragma once
// One JSON value addressed by paths: member names joined by "." with 0-based "[n]" indexes on any step
// ("result.result[3].planId", "series[0].areaStyle.normal", "[2].cat_name"; "" is the root).
//
// Reading a response:
//   JsonDoc doc;
//   if (!doc.Parse(body)) return;                       // skip the response
//   for (int i = 0; i < doc.GetCount("result"); ++i) doc.GetText("result[" + std::to_string(i) + "].name");
// Building chart options:
//   doc.Parse("{}"); doc.SetText("title.text", "A"); doc.Push("series", "{}"); doc.ToText();
//
// Nothing throws; a missing or null step reads as "" or 0. Members keep the order in which they were first
// set. One document is used by one thread at a time.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace shangque {

class JsonDoc {
public:
    JsonDoc(); // an empty object

    // True when text is a JSON value other than null; the document then holds it. Otherwise false and
    // the document holds nothing (every read behaves as for a missing path).
    bool Parse(std::string_view text);
    // Holds an empty object again.
    void Clear();
    // False after a failed Parse.
    bool HasValue() const { return m_hasValue; }

    // Strings: their content; numbers: "%.13g" (a number written without fraction or exponent comes back in
    // full); true/false; objects and arrays: their compact JSON text (never empty); null or missing: "".
    std::string GetText(std::string_view path) const;
    // Elements of an array or members of an object at the path; 0 for anything else.
    int GetCount(std::string_view path) const;

    // The set operations walk the path from the root, creating what is missing (objects, and arrays where
    // a step carries an index; an index beyond the end fills the gap with nulls). A value left missing or
    // null at the path becomes an empty object. A path that is not valid syntax changes nothing.
    void SetText(std::string_view path, std::string_view text); // CR LF is stored as LF
    void SetRaw(std::string_view path, std::string_view jsonText); // empty/invalid JSON gives {}
    void SetBool(std::string_view path, bool value);
    // Appends the value of jsonText (invalid JSON appends an empty object) to the array at the path, which
    // is made an empty array first when missing or shorter than two characters of JSON. The new length.
    int Push(std::string_view path, std::string_view jsonText);
    // Appends each comma-separated piece as a string; an empty last piece is dropped ("" appends nothing).
    int PushTexts(std::string_view path, std::string_view list);
    // Length of the array at the path; 0 when there is none.
    int Length(std::string_view path) const;

    // Compact JSON of the value at the path with one leading and one trailing double quote removed, so a
    // string comes back as its content (unescaped); "" when missing.
    std::string GetString(std::string_view path) const;
    // Compact JSON of the whole document; "" after a failed Parse.
    std::string ToText() const;

    // Compact JSON of any value with this document's escaping and number rules.
    static std::string Serialize(const nlohmann::ordered_json& value);
    // The JSON string literal of a UTF-8 text, quotes included, with this document's escaping rules.
    static std::string Quote(std::string_view text);

    const nlohmann::ordered_json& root() const { return m_root; }

private:
    nlohmann::ordered_json m_root;
    bool m_hasValue = true;
};

} // namespace shangque
