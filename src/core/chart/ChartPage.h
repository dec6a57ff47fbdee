#pragma once
// A whole chart page: the charting library inlined in the head, a style block, and the chart fragment
// (theme registration, container, start-up script) in the body. The core has no resources of its own:
// the caller passes the library text (the app reads it from its resources).
//
//   std::string page = ChartPage(ChartFragment(args), kChartPageStyle, ChartPageEncoding::Gbk, library);
//   WriteChartPageFile(ChartPageFile(), page, ChartPageEncoding::Gbk);
//
// Texts are UTF-8 here; a page declared "gbk" is converted when it is written.
#include <filesystem>
#include <string>

namespace shangque {

enum class ChartPageEncoding {
    Utf8 = 1,
    Gbk = 2,
};

// The style rule of the chart windows' pages.
inline constexpr const char* kChartPageStyle = "body{\r\n\toverflow-x:hidden;\r\n\toverflow-y: hidden;\r\n}";
// The page file of the last chart shown, in the data folder.
inline constexpr const char* kChartPageFileName = "zxt.html";

std::string ChartPage(
    const std::string& body, const std::string& style, ChartPageEncoding encoding, const std::string& library_script);

// The page of the chart viewer: a 960x600 chart with the theme, the style rule above, declared "gbk".
std::string ViewerChartPage(
    const std::string& option_text, const std::string& library_script, const std::string& theme_script);

// DataFolder::File("zxt.html").
std::filesystem::path ChartPageFile();
// Writes the page (GBK when so declared; characters GBK lacks become "?") through a temporary file that
// replaces the old one, creating the folder when needed. False when it cannot be written.
bool WriteChartPageFile(const std::filesystem::path& file, const std::string& page, ChartPageEncoding encoding);

} // namespace shangque
