/*
 * Fills a template by scanning it once from left to right and replacing each '%' at which a listed
 * name matches with that name's value; inserted values are never scanned again.
 */
#include "chart/ChartTemplate.h"

namespace shangque {

std::string FillTemplate(const std::string& text, const TemplateValues& values)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t mark = text.find('%', at);
        if (mark == std::string::npos) {
            out.append(text, at, std::string::npos);
            break;
        }
        out.append(text, at, mark - at);
        bool replaced = false;
        for (const auto& [name, value] : values) {
            // Names are tried in list order and the first one wins. A name matches only if it
            // begins with '%', because it is compared at the '%' just found. An empty name is
            // skipped, and an unmatched '%' is copied as it is.
            if (!name.empty() && text.compare(mark, name.size(), name) == 0) {
                out += value;
                at = mark + name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            out += '%';
            at = mark + 1;
        }
    }
    return out;
}

} // namespace shangque
