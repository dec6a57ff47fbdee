// The chart page: library in the head, style block, then theme, container and start-up script in the
// body; option text that cannot close the script; the page file in GBK.
#include "chart/ChartPage.h"
#include "TempDir.h"
#include "chart/ChartFragment.h"
#include "chart/ChartTemplate.h"

#include <gtest/gtest.h>

namespace shangque {
namespace {

// The library and theme texts are searched for verbatim in the page. The theme registers
// 'macarons', and the viewer page is expected to pass that name to echarts.init.
const std::string kLibrary = "/*LIB*/var echarts={init:function(){}};";
const std::string kTheme = "(function(){echarts.registerTheme('macarons', {color:['#2ec7c9']});})();";

// Position of `part` in `text` at or after `from`; fails the test when it is missing.
std::size_t Find(const std::string& text, const std::string& part, std::size_t from = 0)
{
    // A missing part records a failure but does not stop the test. The npos it returns lets the
    // caller break out of its walk.
    const std::size_t at = text.find(part, from);
    EXPECT_NE(at, std::string::npos) << "missing: " << part;
    return at;
}

TEST(ChartPage, ViewerPageHoldsItsPartsInOrder)
{
    // The series names are not ASCII. The page must hold this option text unchanged, followed by
    // ";;".
    const std::string option = R"({"series":[{"name":"销量","data":[1]},{"name":"排名","data":[2]}]})";
    const std::string page = ViewerChartPage(option, kLibrary, kTheme);

    // The parts are listed in page order. Each search begins where the previous part ended, so a
    // part that is missing or out of place fails the walk.
    const std::string parts[] = {
        "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n",
        "charset=\"gbk\">",
        "<script type=\"text/javascript\">" + kLibrary + "</script>",
        "<style type='text/css'>\r\n\t\tbody{\r\n\toverflow-x:hidden;\r\n\toverflow-y: hidden;\r\n}\r\n\t</style>",
        "</head>\r\n<body>\r\n\t<script>" + kTheme + "</script>",
        "<div id=\"container1\" style=\"height:600px;width:960px\"></div>",
        "var dom = document.getElementById(\"container1\");",
        "var myChart = echarts.init(dom,'macarons',{renderer:\"canvas\"});",
        "\toption = " + option + ";;\r\n",
        "\t\tmyChart.setOption(option, true);",
        "\r\n\r\n</script>",
        "\r\n\t\r\n</body>\r\n</html>",
    };
    std::size_t at = 0;
    for (const auto& part : parts) {
        at = Find(page, part, at);
        if (at == std::string::npos)
            break;
        // Moving past the whole part keeps a later, shorter part from matching inside an earlier
        // one.
        at += part.size();
    }
    // After the last part the cursor must sit at the page end, so nothing may follow "</html>".
    EXPECT_EQ(at, page.size());
    // The option here holds no '%', so any '%' in the page can only be a template placeholder left
    // unfilled.
    EXPECT_EQ(page.find('%'), std::string::npos) << "a placeholder was left";
}

TEST(ChartPage, FragmentWithoutOptionOrTheme)
{
    // With default arguments there is no option and no theme. The fragment starts with a 400px by
    // 100% container, passes null as the theme, and falls back to the default option.
    const std::string fragment = ChartFragment({});
    // rfind with a start of 0 succeeds only at position 0, so this checks a prefix.
    EXPECT_EQ(fragment.rfind("<div id=\"container1\" style=\"height:400px;width:100%\"></div>\r\n", 0), 0u);
    Find(fragment, "echarts.init(dom,null,{renderer:\"canvas\"})");
    Find(fragment, "option = " + DefaultChartOption() + ";;");
    EXPECT_EQ(DefaultChartOption().rfind("{\n    \"legend\": {\n        \"data\": null,\n", 0), 0u);
    // The default option ends in ';', so the fragment holds three semicolons in a row after it.
    EXPECT_EQ(DefaultChartOption().back(), ';');

    // With an empty second text, the style block keeps only the whitespace around it.
    const std::string utf8 = ChartPage("<p>x</p>", "", ChartPageEncoding::Utf8, kLibrary);
    Find(utf8, "charset=\"utf-8\">");
    Find(utf8, "\t\t\r\n\t</style>");
}

TEST(ChartPage, OptionTextCannotEndTheScript)
{
    ChartFragmentArgs args;
    args.option_text = R"({"title":{"text":"</script><script>alert(1)</script><!--<script>"}})";
    const std::string page = ViewerChartPage(args.option_text, kLibrary, kTheme);
    EXPECT_EQ(page.find("</script><script>alert"), std::string::npos);
    Find(page, R"(<\/script><script>alert(1)<\/script>\u003c!--<script>)");
    // The only script ends are those of the library, the theme and the chart.
    std::size_t ends = 0;
    // Each search starts one past the last hit, so every "</script" is counted, including ones
    // that follow each other.
    for (std::size_t at = page.find("</script"); at != std::string::npos; at = page.find("</script", at + 1))
        ++ends;
    EXPECT_EQ(ends, 3u);
}

TEST(ChartPage, InsertedTextsAreNotSearchedForPlaceholders)
{
    const std::string option = R"({"title":{"text":"%是否要显示loading% %Echart代码% %宽度%"}})";
    const std::string page = ViewerChartPage(option, kLibrary, "");
    Find(page, option);
    // Each key is replaced once in the template only. "%a%" becomes "%b%", and that inserted text
    // is not replaced again. The template's own "%b%" becomes "B", and "%c" with no closing '%'
    // stays.
    EXPECT_EQ(FillTemplate("%a%-%b%-%c", { { "%a%", "%b%" }, { "%b%", "B" } }), "%b%-B-%c");
}

TEST(ChartPage, ThemeNameIsReadFromTheThemeScript)
{
    // Only the first single-quoted name is read. A double-quoted name or an unclosed quote gives
    // "".
    const struct {
        const char* script;
        const char* name;
    } cases[] = {
        { "echarts.registerTheme('macarons', theme);", "macarons" },
        { "registerTheme('a',{});registerTheme('b',{})", "a" },
        { "registerTheme(\"dark\", theme)", "" },
        { "no theme here", "" },
        { "registerTheme('cut", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChartThemeName(c.script), c.name) << c.script;
}

TEST(ChartPage, PageFileIsWrittenInGbkAndReplacesTheOldOne)
{
    test::TempDir dir;
    // The "data" folder does not exist yet, so the first write must create it.
    const auto file = dir / "data" / "zxt.html";
    // Writing "old" first makes the next write replace an existing file.
    ASSERT_TRUE(WriteChartPageFile(file, "old", ChartPageEncoding::Gbk));
    // '▶' cannot be held in GBK; the next check shows it written as '?'.
    ASSERT_TRUE(WriteChartPageFile(file, "销量 ▶", ChartPageEncoding::Gbk));
    EXPECT_EQ(test::ReadFileBytes(file), "\xCF\xFA\xC1\xBF ?");
    ASSERT_TRUE(WriteChartPageFile(file, "销量", ChartPageEncoding::Utf8));
    EXPECT_EQ(test::ReadFileBytes(file), "销量");
    // Only the page file remains in the folder, so the replacement leaves no other file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "data"), {}), 1);

    // A file named "blocker" stands where a folder is needed, so the write has to fail and return
    // false.
    test::WriteFileBytes(dir / "blocker", "");
    EXPECT_FALSE(WriteChartPageFile(dir / "blocker" / "zxt.html", "x", ChartPageEncoding::Gbk));
}

} // namespace
} // namespace shangque
