/*
 * Assembles a whole chart page from a template, with the charting library in the head and the
 * fragment in the body, and writes it out in the declared encoding. ViewerChartPage fixes size,
 * style and GBK for the viewer.
 */
#include "chart/ChartPage.h"

#include "util/AtomicFile.h"

#include "chart/ChartFragment.h"
#include "chart/ChartTemplate.h"
#include "store/DataFolder.h"
#include "util/GbkCodec.h"

#include <fstream>
#include <unistd.h>

namespace shangque {

namespace {

constexpr const char* kPageTemplate = "<!DOCTYPE html>\r\n"
                                      "<html>\r\n"
                                      "<head>\r\n"
                                      "\t<meta http-equiv='X-UA-Compatible' content='IE=Edge' charset=\"%编码%\">\r\n"
                                      "<script type=\"text/javascript\">%Echart代码%</script>\r\n"
                                      "\t<style type='text/css'>\r\n"
                                      "\t\t%CSS代码%\r\n"
                                      "\t</style>\r\n"
                                      "</head>\r\n"
                                      "<body>\r\n"
                                      "\t%主体代码%\r\n"
                                      "\t\r\n"
                                      "</body>\r\n"
                                      "</html>";

} // namespace

std::string ChartPage(
    const std::string& body, const std::string& style, ChartPageEncoding encoding, const std::string& library_script)
{
    return FillTemplate(kPageTemplate,
        {
            { "%CSS代码%", style },
            { "%编码%", encoding == ChartPageEncoding::Gbk ? "gbk" : "utf-8" },
            { "%主体代码%", body },
            { "%Echart代码%", library_script },
        });
}

std::string ViewerChartPage(
    const std::string& option_text, const std::string& library_script, const std::string& theme_script)
{
    ChartFragmentArgs args;
    args.option_text = option_text;
    args.width = "960px";
    args.height = "600px";
    args.theme_script = theme_script;
    return ChartPage(ChartFragment(args), kChartPageStyle, ChartPageEncoding::Gbk, library_script);
}

std::filesystem::path ChartPageFile()
{
    return DataFolder::File(kChartPageFileName);
}

bool WriteChartPageFile(const std::filesystem::path& file, const std::string& page, ChartPageEncoding encoding)
{
    // The conversion must follow the encoding the page was built with, or the declared charset and
    // the bytes disagree.
    const std::string bytes = encoding == ChartPageEncoding::Gbk ? Utf8ToGbk(page) : page;
    std::error_code ec;
    // A bare file name has no parent, so nothing is created and the file goes to the current
    // directory; folder errors land in ec unreported, so the result is that of ReplaceFileContents
    // alone.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    return ReplaceFileContents(file, bytes);
}

} // namespace shangque
