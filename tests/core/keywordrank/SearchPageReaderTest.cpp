// The fast search-page reader against the plain reading (JSON parser + the four patterns): the same lists,
// flags and JSON verdict on the simulator's pages and on texts built to hit the corners of both.
#include "ranking/SearchPageReader.h"
#include "SimSearch.h"
#include "extract/PageText.h"
#include "extract/RegexMatcher.h"
#include "ranking/KeywordRankFinder.h"
#include "ranking/SearchPagePatterns.h"
#include "util/Encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace shangque {
namespace {

std::string Show(const std::vector<std::string>& list)
{
    std::string out;
    for (const auto& item : list)
        out += "[" + item + "]";
    return out;
}

// The reader gives exactly what the patterns give, for the text as a whole and for it as a response body.
void ExpectSameAsPatterns(const std::string& text, const std::string& label)
{
    bool fastJson = false, plainJson = true;
    const SearchItem fast = KeywordRankFinder::ParseSearchPage(text, &fastJson);
    const SearchItem plain = ReadSearchPageByPatterns(text, &plainJson);
    EXPECT_EQ(fastJson, plainJson) << label;
    EXPECT_EQ(fast.paid, plain.paid) << label;
    EXPECT_EQ(fast.goods_ids, plain.goods_ids) << label << "\n"
                                               << Show(fast.goods_ids) << "\n"
                                               << Show(plain.goods_ids);
    EXPECT_EQ(fast.names, plain.names) << label << "\n" << Show(fast.names) << "\n" << Show(plain.names);
    EXPECT_EQ(fast.prices, plain.prices) << label;
    EXPECT_EQ(fast.sales, plain.sales) << label;

    // as the lookup reads a body: one check into a PageText, then the reader over its view
    bool bodyJson = false, textJson = true;
    const PageText page = PageText::FromBody(text);
    const SearchItem viaPage = ReadSearchPageText(page.View(), &bodyJson);
    const SearchItem viaText = ReadSearchPageByPatterns(Utf8BytesToText(text), &textJson);
    EXPECT_EQ(page.View(), Utf8BytesToText(text)) << label;
    EXPECT_EQ(bodyJson, textJson) << label;
    EXPECT_EQ(viaPage.paid, viaText.paid) << label;
    EXPECT_EQ(viaPage.goods_ids, viaText.goods_ids) << label;
    EXPECT_EQ(viaPage.names, viaText.names) << label;
    EXPECT_EQ(viaPage.prices, viaText.prices) << label;
    EXPECT_EQ(viaPage.sales, viaText.sales) << label;
}

TEST(SearchPageReader, SameAsPatternsOnTheSimulatorsPages)
{
    for (const char* keyword : { "女鞋", "连衣裙", "T恤", "雪地靴", "凉鞋", "乱码", "无货", "Boots" })
        for (int page = 1; page <= 7; ++page)
            ExpectSameAsPatterns(
                SimSearchPageText(keyword, page), std::string(keyword) + " page " + std::to_string(page));
}

TEST(SearchPageReader, SameAsPatternsOnTheirCorners)
{
    const std::string cases[] = {
        // pattern corners: letter case, "ſ" for "s", runs of equal ids (nested ids of paid items), names with
        // escaped quotes, across a line feed, without an end, and name texts that look like keys
        R"({"items":[{"GOODS_ID":1,"Goods_Name":"A","PRICE":2,"SaLeS":3}]})",
        "{\"items\":[{\"goodſ_id\":1,\"goodſ_name\":\"a\",\"ſaleſ\":4,\"ſales\":5}]}",
        "{\"goodK_id\":1,\"goods_id\":2,\"sales\":\xC5\xBF}",
        R"({"items":[{"goods_id":7,"ad":{"goods_id":7}},{"goods_id":7},{"goods_id":8},{"goods_id":7}]})",
        R"({"items":[{"goods_name":"say \"hi\" now","price":1},{"goods_name":"a\\","sales":2}]})",
        "{\"goods_name\":\"line\nbreak\",\"goods_name\":\"ok\"}",
        R"("goods_name":"goods_name":"x" "goods_name":"a"goods_name":"b")",
        R"("goods_name":"price":12,"sales":)",
        R"("goods_name":"unterminated)",
        R"("goods_id":"goods_id":12"goods_id":12 "goods_id": 3 "goods_id":-4 "goods_id":5x)",
        R"("price":1"price":1"price":007)",
        "\"goods_id\":1\"goods_id\":1",
        "",
        "\"",
        "\"goods_",
        // JSON corners: what the parser refuses and what it takes
        "\xEF\xBB\xBF{\"items\":[{\"ad\":1}]}",
        "\xEF\xBB{\"items\":[]}",
        R"({"items":[{"ad":1}],"items":[{"ad":null},{"ad":2}]})",
        R"({"items":[{"ad":1}],"items":{}})",
        R"({"ite\u006ds":[{"\u0061d":1},{"a\u0064":""}]})",
        R"({"items":[{"ad":"\ud83d\ude00"},{"ad":"\u0000"}]})",
        R"({"items":[{"ad":"\ud83d"}]})",
        R"({"items":[{"ad":"\ude00"}]})",
        R"({"items":[{"ad":"\ud83d\u0041"}]})",
        R"({"items":[{"ad":"\x41"}]})",
        R"({"items":[{"ad":"\uZZZZ"}]})",
        "{\"items\":[{\"ad\":\"tab\there\"}]}",
        R"({"items":[{"ad":1e400}]})",
        R"({"items":[{"ad":-1e400}]})",
        R"({"items":[{"ad":1e-400},{"ad":0.000001e-400},{"ad":0e99999}]})",
        R"({"items":[{"ad":123456789012345678901234567890}]})",
        "{\"items\":[{\"ad\":1" + std::string(320, '0') + "}]}",
        "{\"items\":[{\"ad\":1" + std::string(300, '0') + "}]}",
        "{\"items\":[{\"ad\":0." + std::string(320, '0') + "1e10}]}",
        R"({"items":[{"ad":1.7976931348623157e308},{"ad":1.8e308}]})",
        R"({"items":[{"ad":01}]})",
        R"({"items":[{"ad":-}]})",
        R"({"items":[{"ad":1.}]})",
        R"({"items":[{"ad":.5}]})",
        R"({"items":[{"ad":1e}]})",
        R"({"items":[{"ad":+1}]})",
        R"({"items":[{"ad":-0.0E+0}]})",
        R"({"items":[{"ad":1},]})",
        R"({"items":[{"ad":1,}]})",
        R"({"items":[{"ad":True}]})",
        R"({"items":[{"ad":nul}]})",
        R"({"items":[{"ad":truex}]})",
        R"({"items":[{"ad" 1}]})",
        R"({"items":[{ad:1}]})",
        R"({"items":[{"ad":1}]} x)",
        " \t\r\n{\"items\":[ {\"ad\" : true } , {\"ad\":false} ] } \n",
        "{\"items\":[{\"ad\":1}]}\x0b",
        R"({"items":[[{"ad":1}],{"x":{"ad":1}},7,"s",{"ad":[]},{"ad":{}}]})",
        R"([{"items":[{"ad":1}]}])",
        "null",
        " null ",
        "true",
        "\"items\"",
        std::string(100000, '[') + std::string(100000, ']'),
        "{\"items\":" + std::string(3000, '[') + std::string(3000, ']') + "}",
        // bytes that are not UTF-8: never JSON, lists from the repaired text
        "{\"items\":[{\"goods_id\":1,\"goods_name\":\"\xE4\xB8\",\"ad\":1}]}",
        "{\"items\":[{\"goods_name\":\"ok\"}]}\xFF",
        "\xC0\x80\"goods_name\":\"\xED\xA0\x80\"",
        std::string("{\"items\":[{\"goods_name\":\"a\0b\",\"price\":1}]}", 41),
        // the parser ends at a NUL byte where a token may start: what follows is never read
        std::string("{\"items\":[{\"ad\":1}]} \0 \xFF{", 25),
        std::string("{\"items\":[{\"ad\":1}]}\0", 21),
        std::string("{\"items\":[{\"ad\":\0}]}", 20),
        std::string("{\"items\":[{\"ad\":\"a\0\"}]}", 23),
        std::string("\0{}", 3),
    };
    for (const std::string& text : cases)
        ExpectSameAsPatterns(text, text.substr(0, 200));
}

// The reader's caseless keys assume that, of all characters, the matcher lets a key letter stand only for
// itself, its other ASCII case and, for "s", U+017F. This pins that down over every code point.
TEST(SearchPageReader, KeyLettersMatchOnlyTheirCasesAndLongS)
{
    std::string all;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        AppendUtf8(all, c);
    }
    const PageText page = PageText::FromText(all);
    for (const char letter : std::string("godsinamprcel")) {
        RegexMatcher matcher;
        ASSERT_TRUE(matcher.Execute(std::string(1, letter), page, false, false));
        std::vector<std::string> found;
        for (int i = 1; i <= matcher.MatchCount(); ++i)
            found.emplace_back(matcher.SubMatchView(i, 0));
        std::vector<std::string> expected { std::string(1, static_cast<char>(letter - 32)), std::string(1, letter) };
        if (letter == 's')
            expected.push_back("\xC5\xBF");
        EXPECT_EQ(found, expected) << letter;
    }
}

} // namespace
} // namespace shangque
