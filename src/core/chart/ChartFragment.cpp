/*
 * Builds the HTML for one chart by filling a fixed template: a sized div and a script that starts
 * the chart on it with the option text, escaped so it cannot close the script early. When a theme
 * script is given, the name it registers is cut out and passed to the start call, and the script
 * itself is placed in front of the fragment.
 */
#include "chart/ChartFragment.h"

#include "chart/ChartTemplate.h"

namespace shangque {

namespace {

// The div id and the id the script looks up come from the same placeholder, so they always match.
constexpr const char* kFragmentTemplate
    = "<div id=\"%折线图div名称%\" style=\"height:%高度%;width:%宽度%\"></div>\r\n"
      "<script type=\"text/javascript\">\r\n"
      "\tvar dom = document.getElementById(\"%折线图div名称%\");\r\n"
      "\tvar %折线图对象名称% = echarts.init(dom,%主题名%,{renderer:\"%渲染器%\"});\r\n"
      "\tvar app = {};\r\n"
      "\toption = %配置信息%;;\r\n"
      "\tif (option && typeof option === \"object\") {\r\n"
      "\t\t%折线图对象名称%.setOption(option, true);\r\n"
      "\t};\r\n"
      "%是否要显示loading%\r\n"
      "</script>";

constexpr const char* kDefaultOption = "{\n"
                                       "    \"legend\": {\n"
                                       "        \"data\": null,\n"
                                       "        \"show\": true\n"
                                       "    },\n"
                                       "    \"series\": null,\n"
                                       "    \"tooltip\": {\n"
                                       "        \"show\": true,\n"
                                       "        \"trigger\": \"item\"\n"
                                       "    },\n"
                                       "    \"xAxis\": {\n"
                                       "        \"boundaryGap\": true,\n"
                                       "        \"data\": [\n"
                                       "            \"item1\"\n"
                                       "        ],\n"
                                       "        \"type\": \"category\"\n"
                                       "    },\n"
                                       "    \"yAxis\": {\n"
                                       "        \"type\": \"value\"\n"
                                       "    }\n"
                                       "};";

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The next search starts after the inserted text, so a replacement is never scanned again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

std::string DefaultChartOption()
{
    return kDefaultOption;
}

std::string ChartThemeName(const std::string& theme_script)
{
    static const std::string kStart = "registerTheme('";
    // For "registerTheme('dark', {...})" the name is "dark": the text after the opening quote up
    // to the first "',".
    const std::size_t start = theme_script.find(kStart);
    if (start == std::string::npos)
        return {};
    const std::size_t from = start + kStart.size();
    const std::size_t end = theme_script.find("',", from);
    if (end == std::string::npos)
        return {};
    return theme_script.substr(from, end - from);
}

std::string EscapeForScript(const std::string& option_text)
{
    std::string text = option_text;
    // "</script>" in a title becomes "<\/script>", which the script still reads as the same string
    // but the HTML parser no longer sees as an end tag.
    ReplaceAll(text, "</", "<\\/");
    ReplaceAll(text, "<!--", "\\u003c!--");
    return text;
}

std::string ChartFragment(const ChartFragmentArgs& args)
{
    const bool themed = !args.theme_script.empty();
    const std::string option = args.option_text.empty() ? DefaultChartOption() : args.option_text;
    std::string fragment = FillTemplate(kFragmentTemplate,
        {
            { "%主题名%", themed ? "'" + ChartThemeName(args.theme_script) + "'" : "null" },
            { "%渲染器%", "canvas" },
            { "%高度%", args.height },
            { "%宽度%", args.width },
            { "%折线图div名称%", "container1" },
            { "%折线图对象名称%", "myChart" },
            { "%配置信息%", EscapeForScript(option) },
            { "%是否要显示loading%", "" },
        });
    if (themed)
        fragment = "<script>" + args.theme_script + "</script>" + fragment;
    return fragment;
}

} // namespace shangque
