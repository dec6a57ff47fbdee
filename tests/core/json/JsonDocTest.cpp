/*
 * Exercises a JSON document addressed by dotted paths with [n] indexes. Parsing rejects null and
 * trailing text. Reads of anything missing give empty text or zero. Setters create the objects and
 * arrays missing along a path, and the document is written compactly with its own escaping and
 * number forms. A failed Parse leaves the document reading as missing until a setter or Clear
 * starts a fresh object. JsonArrayText turns vectors into JSON arrays, and the chart test builds a
 * full options document through the shared ChartOptions instance.
 */
#include "extract/ChartOptions.h"
#include "extract/JsonArrayText.h"
#include "extract/JsonDoc.h"

#include <gtest/gtest.h>

#include <functional>

namespace shangque {
namespace {

TEST(JsonDocParse, AcceptsValuesOtherThanNull)
{
    struct Case {
        const char* text;
        bool ok;
    };
    // A bare null counts as no value, and so does text after a complete value; bare scalars and
    // surrounding whitespace are accepted.
    const Case cases[] = {
        {"", false}, {"null", false}, {"{", false}, {"[1,]", false}, {"{\"a\":1} x", false},
        {"[]", true}, {"{}", true}, {"0", true}, {"\"x\"", true}, {" {\"a\" : [ 1 ] } ", true},
    };
    for (const auto& c : cases) {
        JsonDoc doc;
        EXPECT_EQ(doc.Parse(c.text), c.ok) << c.text;
        EXPECT_EQ(doc.HasValue(), c.ok) << c.text;
    }
}

TEST(JsonDocParse, FailedParseReadsAsMissing)
{
    JsonDoc doc;
    ASSERT_TRUE(doc.Parse(R"({"a":[1,2]})"));
    // The earlier good parse is discarded: after the failure every read gives empty text or zero
    // and ToText writes nothing, while Clear restores an empty object.
    EXPECT_FALSE(doc.Parse("{broken"));
    EXPECT_EQ(doc.GetText("a[0]"), "");
    EXPECT_EQ(doc.GetCount("a"), 0);
    EXPECT_EQ(doc.Length("a"), 0);
    EXPECT_EQ(doc.GetCount(""), 0);
    EXPECT_EQ(doc.ToText(), "");
    doc.Clear();
    EXPECT_EQ(doc.ToText(), "{}");
}

TEST(JsonDocParse, RefusesAbsurdNestingWithoutCrashing)
{
    JsonDoc doc;
    // A nesting depth of 100000 must be refused rather than followed, while a depth of 100 parses;
    // the limit lies between the two.
    EXPECT_FALSE(doc.Parse(std::string(100000, '[') + std::string(100000, ']')));
    EXPECT_TRUE(doc.Parse(std::string(100, '[') + std::string(100, ']')));
}

TEST(JsonDocRead, TextAndCountByPath)
{
    JsonDoc doc;
    // Numbers keep their written form where it is exact: the 17-digit integer is not rounded
    // through a double, 1234567890.0 loses its fraction and 1e300 comes back as 1e+300.
    ASSERT_TRUE(doc.Parse(R"({"result":[{"name":"甲","id":12345678901},{"name":"b\"\\\u4e59","p":0.5},)"
                          R"({"name":null,"big":12345678901234567,"f":1234567890.0,"g":9.9,"e":1e300}],)"
                          R"("ad":{},"flag":true,"nested":{"a":{"b":[[1,2],[3]]}}})"));
    struct Case {
        const char* path;
        const char* text;
    };
    const Case cases[] = {
        {"result[0].name", "甲"},
        {"result[0].id", "12345678901"},
        {"result[1].name", "b\"\\乙"},
        {"result[1].p", "0.5"},
        {"result[2].name", ""},
        {"result[2].big", "12345678901234567"},
        {"result[2].f", "1234567890"},
        {"result[2].g", "9.9"},
        {"result[2].e", "1e+300"},
        {"result[3].name", ""},      // a fourth element does not exist
        {"missing.name", ""},        // nor does the first member
        {"result[2].name.x", ""},    // through a null step
        {"result[0].name.x", ""},    // through a text
        {"flag", "true"},
        {"nested.a.b[0][1]", "2"},
        {"result[x]", ""},           // malformed paths read as missing
        {"result..name", ""},
        {"result[0].", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doc.GetText(c.path), c.text) << c.path;
    EXPECT_NE(doc.GetText("ad"), ""); // an object, even an empty one, reads as non-empty text
    // GetCount counts array elements or object members: result has 3 elements, result[0] has two
    // members, and a boolean or a missing path gives 0.
    EXPECT_EQ(doc.GetCount("result"), 3);
    EXPECT_EQ(doc.GetCount("result[0]"), 2);
    EXPECT_EQ(doc.GetCount("flag"), 0);
    EXPECT_EQ(doc.GetCount("nope"), 0);
    // An empty path counts the four members of the root object: result, ad, flag and nested.
    EXPECT_EQ(doc.GetCount(""), 4);
}

TEST(JsonDocRead, RootArrayIndexedByLeadingBracket)
{
    JsonDoc doc;
    ASSERT_TRUE(doc.Parse(R"([{"cat_name":"女装"},{"cat_name":"男装"}])"));
    // A path that starts with [n] indexes a root array directly, with no member name before the
    // bracket.
    EXPECT_EQ(doc.GetText("[1].cat_name"), "男装");
    EXPECT_EQ(doc.GetCount(""), 2);
    ASSERT_TRUE(doc.Parse("[]"));
    EXPECT_EQ(doc.GetCount(""), 0);
}

TEST(JsonDocBuild, SetWalkCreatesWhatIsMissing)
{
    struct Case {
        const char* name;
        std::function<void(JsonDoc&)> build;
        const char* expected;
    };
    // A member step creates an object. An index step creates an array, pads it with nulls up to
    // the index and replaces a non-array value. A null in the way becomes an object, but a member
    // step that meets a text changes nothing. SetRaw stores {} for empty, invalid or null text,
    // and members keep the order of their first set.
    const Case cases[] = {
        {"member objects", [](JsonDoc& d) { d.SetText("title.text", "A"); }, R"({"title":{"text":"A"}})"},
        {"text then bool", [](JsonDoc& d) { d.SetText("title.text", "A"); d.SetBool("s", true); },
         R"({"title":{"text":"A"},"s":true})"},
        {"index makes array", [](JsonDoc& d) { d.SetText("series[0].name", "x"); },
         R"({"series":[{"name":"x"}]})"},
        {"gap holds nulls", [](JsonDoc& d) { d.SetRaw("a[2]", "7"); }, R"({"a":[null,null,7]})"},
        {"non-array replaced at index", [](JsonDoc& d) { d.SetText("a", "t"); d.SetBool("a[0]", false); },
         R"({"a":[false]})"},
        {"existing array kept", [](JsonDoc& d) { d.SetRaw("a", "[1,2]"); d.SetRaw("a[1]", "5"); },
         R"({"a":[1,5]})"},
        {"empty raw gives object", [](JsonDoc& d) { d.SetRaw("x.y", ""); }, R"({"x":{"y":{}}})"},
        {"invalid raw gives object", [](JsonDoc& d) { d.SetRaw("x", "{oops"); }, R"({"x":{}})"},
        {"null raw gives object", [](JsonDoc& d) { d.SetRaw("x", "null"); }, R"({"x":{}})"},
        {"null step replaced", [](JsonDoc& d) { d.SetRaw("a", "[null]"); d.SetText("a[0].b", "c"); },
         R"({"a":[{"b":"c"}]})"},
        {"member order of first set", [](JsonDoc& d) { d.SetText("b", "1"); d.SetText("a", "2"); d.SetText("b", "3"); },
         R"({"b":"3","a":"2"})"},
        {"CR LF stored as LF", [](JsonDoc& d) { d.SetText("t", "a\r\nb"); }, R"({"t":"a\nb"})"},
        {"through a text changes nothing", [](JsonDoc& d) { d.SetText("a", "t"); d.SetText("a.b", "x"); },
         R"({"a":"t"})"},
        {"malformed path changes nothing", [](JsonDoc& d) { d.SetText("a[", "x"); d.SetText("a..b", "x"); }, "{}"},
        {"huge index refused", [](JsonDoc& d) { d.SetText("a[99999999999]", "x"); }, "{}"},
        {"root index", [](JsonDoc& d) { d.SetText("[1].n", "x"); }, R"([null,{"n":"x"}])"},
        {"areaStyle after push",
         [](JsonDoc& d) { d.Push("series", "{}"); d.SetRaw("series[0].areaStyle.normal", ""); },
         R"({"series":[{"areaStyle":{"normal":{}}}]})"},
    };
    for (const auto& c : cases) {
        JsonDoc doc;
        // Parsing {} gives each case a fresh root object, so every builder starts from a valid
        // empty document.
        doc.Parse("{}");
        c.build(doc);
        EXPECT_EQ(doc.ToText(), c.expected) << c.name;
    }
}

TEST(JsonDocBuild, SetAfterFailedParseStartsFromEmptyObject)
{
    JsonDoc doc;
    // An empty string fails to parse; the first setter then starts from an empty object instead of
    // leaving the document missing.
    doc.Parse("");
    doc.SetText("a", "b");
    EXPECT_EQ(doc.ToText(), R"({"a":"b"})");
}

TEST(JsonDocBuild, PushAndPushTexts)
{
    JsonDoc doc;
    // Push appends to the array at the path, creating the array if it is absent, and returns the
    // new length.
    EXPECT_EQ(doc.Push("series", "{}"), 1);
    EXPECT_EQ(doc.Push("series", "{}"), 2);
    EXPECT_EQ(doc.Length("series"), 2);
    // PushTexts splits on commas and appends each piece as a string, returning the resulting
    // length.
    EXPECT_EQ(doc.PushTexts("legend.data", "a,b"), 2);
    EXPECT_EQ(doc.PushTexts("legend.data", ""), 2);     // nothing
    EXPECT_EQ(doc.PushTexts("legend.data", "c,,d,"), 5); // empty middle piece kept, empty last dropped
    // Empty input appends nothing and does not create the member: the written text has no none
    // key.
    EXPECT_EQ(doc.PushTexts("none", ""), 0);
    EXPECT_EQ(doc.ToText(), R"({"series":[{},{}],"legend":{"data":["a","b","c","","d"]}})");

    doc.SetRaw("n", "5"); // shorter than two characters of JSON: becomes an array
    EXPECT_EQ(doc.Push("n", "1"), 1);
    doc.SetRaw("o", R"({"k":1})"); // an object is not an array: nothing is appended
    EXPECT_EQ(doc.Push("o", "1"), 0);
    EXPECT_EQ(doc.GetText("o.k"), "1");
    EXPECT_EQ(doc.Length("o"), 0);
}

TEST(JsonDocBuild, GetStringGivesStringContentAndCompactJson)
{
    JsonDoc doc;
    doc.Parse(R"({"s":"a\"b\\c","n":12,"o":{"x":[1,"y"]},"e":""})");
    // A string comes back unescaped; any other value comes back as its compact JSON text, and a
    // missing path as empty.
    EXPECT_EQ(doc.GetString("s"), "a\"b\\c");
    EXPECT_EQ(doc.GetString("e"), "");
    EXPECT_EQ(doc.GetString("n"), "12");
    EXPECT_EQ(doc.GetString("o"), R"({"x":[1,"y"]})");
    EXPECT_EQ(doc.GetString("missing"), "");
}

TEST(JsonDocText, EscapingAndNumbers)
{
    struct Case {
        const char* json; // parsed, then written back
        const char* text;
    };
    const Case cases[] = {
        {R"(["\b\t\n\f\r","\u0001\u001f"])", R"(["\b\t\n\f\r","\u0001\u001f"])"},
        {R"(["\u007f\u009f\u00ad\u0600\u0604\u070f\u17b4\u17b5"])",
         R"(["\u007f\u009f\u00ad\u0600\u0604\u070f\u17b4\u17b5"])"},
        {R"(["\u200c\u200f\u2028\u202f\u2060\u206f\ufeff\ufff0\uffff"])",
         R"(["\u200c\u200f\u2028\u202f\u2060\u206f\ufeff\ufff0\uffff"])"},
        {R"(["中文 \u00e9 \/ ~ \u200b \ud83d\ude00"])", "[\"中文 é / ~ \u200b \U0001F600\"]"},
        {R"(["a\\b","\\\\","q\"\\"])", R"(["a\\b","\\\\","q\"\\"])"}, // backslashes survive
        {"[1,-2,0.5,1.0,1e21,1e-7,123456789.125,1e20,-0.0,0.000001]",
         "[1,-2,0.5,1,1e+21,1e-7,123456789.125,100000000000000000000,0,0.000001]"},
        {R"({ "b" : true , "a" : [ null , false ] })", R"({"b":true,"a":[null,false]})"},
    };
    for (const auto& c : cases) {
        JsonDoc doc;
        ASSERT_TRUE(doc.Parse(c.json)) << c.json;
        EXPECT_EQ(doc.ToText(), c.text) << c.json;
    }
}

TEST(JsonDocText, BackslashTextRoundTrips)
{
    // Each text must survive a write and a reparse unchanged, including a backslash at the end and
    // one before a quote.
    for (const char* text : {"C:\\data\\zxt.html", "\\\\server\\share", "a\\nb", "end\\", "\\\""}) {
        JsonDoc doc;
        doc.SetText("t", text);
        JsonDoc back;
        ASSERT_TRUE(back.Parse(doc.ToText())) << text;
        EXPECT_EQ(back.GetText("t"), text);
    }
}

TEST(JsonDocText, InvalidUtf8IsReplacedNotPassedOn)
{
    JsonDoc doc;
    // Each invalid byte becomes its own U+FFFD: a lead byte with no continuation, stray
    // continuation bytes, both bytes of the overlong form and all three bytes of the encoded
    // surrogate. Each SetText replaces t, so every case is checked alone.
    const std::pair<std::string, std::string> cases[] = {
        {std::string("a\xff\xc3") + "b", R"({"t":"a\ufffd\ufffdb"})"},
        {"\xff\x91\x8a", R"({"t":"\ufffd\ufffd\ufffd"})"},   // 0xFF never starts a sequence
        {"\xc0\xaf\xed\xa0\x80", R"({"t":"\ufffd\ufffd\ufffd\ufffd\ufffd"})"}, // overlong, surrogate
    };
    for (const auto& [text, json] : cases) {
        doc.SetText("t", text);
        EXPECT_EQ(doc.ToText(), json);
    }
}

TEST(JsonArrayTextTest, Kinds)
{
    // The numeric kinds read the leading number of each text and write 0 for text that is not a
    // number, so WholeNumbers turns 12.9 into 12; RawTexts inserts each item unquoted.
    const std::vector<std::string> items = {"12.9", "-3", "x", "a\"b"};
    EXPECT_EQ(JsonArrayText(items, JsonArrayKind::Texts), R"(["12.9","-3","x","a\"b"])");
    EXPECT_EQ(JsonArrayText(items, JsonArrayKind::WholeNumbers), "[12,-3,0,0]");
    EXPECT_EQ(JsonArrayText(items, JsonArrayKind::RealNumbers), "[12.9,-3,0,0]");
    EXPECT_EQ(JsonArrayText({"1", "{}"}, JsonArrayKind::RawTexts), "[1,{}]");
    EXPECT_EQ(JsonArrayText({}, JsonArrayKind::Texts), "[]");
    EXPECT_EQ(JsonArrayText(std::vector<long long>{0, 5, -7}), "[0,5,-7]");
    // Doubles keep up to 13 significant digits here: one third gives 0.3333333333333, and 1e15 is
    // written as 1e+15.
    EXPECT_EQ(JsonArrayText(std::vector<double>{9.9, 1.0 / 3, 1e15}), "[9.9,0.3333333333333,1e+15]");
    EXPECT_EQ(JsonArrayText(std::vector<long long>{}), "[]");
}

// The sales chart of a monitored goods item, built the way its window builds it.
TEST(ChartOptionsTest, SalesChartTextByteForByte)
{
    // Document hands back a shared instance, so content from an earlier chart can linger; the
    // SetText puts some there, and the Parse of {} must wipe it for the output to match.
    JsonDoc& options = ChartOptions::Document();
    options.SetText("left.over", "from an earlier chart");
    options.Parse("{}");
    options.SetText("title.text", "宝贝id：123");
    options.SetText("title.subtext", "注：点击折线名开关显示。");
    options.SetRaw("xAxis.data", JsonArrayText({"t1", "t2"}, JsonArrayKind::Texts));
    options.SetText("yAxis.type", "value");
    const std::vector<std::pair<std::string, std::vector<long long>>> series = {
        {"新增销量", {0, 5}}, {"价格", {9, 9}}, {"", {}}, {"", {}}, {"", {}}, {"", {}}, {"", {}}};
    for (std::size_t k = 0; k < series.size(); ++k) {
        const std::string s = "series[" + std::to_string(k) + "]";
        // The array starts empty, so the element Push appends here is the one the series[k] path
        // then fills.
        options.Push("series", "{}");
        options.SetText(s + ".name", series[k].first);
        options.SetText(s + ".type", "line");
        options.SetBool(s + ".smooth", true);
        options.SetRaw(s + ".data", JsonArrayText(series[k].second));
        // An empty raw value stores {}, so areaStyle.normal becomes an empty object.
        options.SetRaw(s + ".areaStyle.normal", "");
    }
    // Each series name goes to the legend, but PushTexts appends nothing for an empty name, so
    // only the two named series appear.
    for (int i = 0; i < options.Length("series"); ++i)
        options.PushTexts("legend.data", options.GetString("series[" + std::to_string(i) + "].name"));
    options.SetText("tooltip.trigger", "axis");

    const std::string empty = R"({"name":"","type":"line","smooth":true,"data":[],"areaStyle":{"normal":{}}})";
    const std::string expected =
        R"({"title":{"text":"宝贝id：123","subtext":"注：点击折线名开关显示。"},"xAxis":{"data":["t1","t2"]},)"
        R"("yAxis":{"type":"value"},"series":[)"
        R"({"name":"新增销量","type":"line","smooth":true,"data":[0,5],"areaStyle":{"normal":{}}},)"
        R"({"name":"价格","type":"line","smooth":true,"data":[9,9],"areaStyle":{"normal":{}}},)" +
        empty + "," + empty + "," + empty + "," + empty + "," + empty +
        R"(],"legend":{"data":["新增销量","价格"]},"tooltip":{"trigger":"axis"}})";
    EXPECT_EQ(options.ToText(), expected);
}

} // namespace
} // namespace shangque
