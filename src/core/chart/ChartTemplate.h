#pragma once
// Fills the "%name%" placeholders of a page template in one pass over the template: the inserted texts
// are never searched again, so a keyword that happens to read like a placeholder stays as typed.
//
//   FillTemplate("<div id=\"%id%\">", {{"%id%", "container1"}});
#include <string>
#include <utility>
#include <vector>

namespace shangque {

using TemplateValues = std::vector<std::pair<std::string, std::string>>;

std::string FillTemplate(const std::string& text, const TemplateValues& values);

} // namespace shangque
