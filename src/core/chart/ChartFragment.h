#pragma once
// The part of a chart page that draws one line chart: the chart's container and the script that starts
// the charting library on it with an option object. ChartPage wraps it into a whole page.
//
//   ChartFragmentArgs args;
//   args.option_text = ChartOptions::Document().ToText();
//   args.width = "960px"; args.height = "600px"; args.theme_script = theme;
//   std::string body = ChartFragment(args);
//
// The option text is embedded in a <script> element; "</" in it is written "<\/" (and "<!--" as
// "\u003c!--"), so no goods title or keyword can end the script or change how the page is read.
#include <string>

namespace shangque {

struct ChartFragmentArgs {
    std::string option_text; // empty: DefaultChartOption()
    std::string width = "100%";
    std::string height = "400px";
    std::string theme_script; // empty: no theme
};

std::string ChartFragment(const ChartFragmentArgs& args);

// The option object used when a fragment is built without one (four-space indentation, ";" after it).
std::string DefaultChartOption();
// The theme a theme script registers: the text after "registerTheme('" up to the next "',"; "" when absent.
std::string ChartThemeName(const std::string& theme_script);
// Option text made safe to stand inside a <script> element.
std::string EscapeForScript(const std::string& option_text);

} // namespace shangque
