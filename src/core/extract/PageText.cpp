/*
 * Builds a PageText from owned bytes. The bytes are checked as UTF-8 once. When valid, they are
 * kept whole and exposed through an offset and size; when not, they are replaced by a repaired
 * copy of just the viewed part.
 */
#include "extract/PageText.h"

#include "extract/Utf8Scan.h"

namespace shangque {

PageText PageText::Checked(std::string bytes, std::size_t offset, std::size_t size)
{
    PageText page;
    const std::string_view view = std::string_view(bytes).substr(offset, size);
    if (ValidUtf8Length(view) == view.size()) {
        page.m_offset = offset;
        page.m_size = size;
        page.m_storage = std::make_shared<const std::string>(std::move(bytes));
    } else {
        // The repaired copy holds only the viewed bytes, so its offset stays 0.
        auto repaired = std::make_shared<std::string>(RepairedUtf8(view));
        page.m_size = repaired->size();
        page.m_storage = std::move(repaired);
        page.m_repaired = true;
    }
    return page;
}

PageText PageText::FromBody(std::string body)
{
    // The text ends at the first NUL byte; with none, the whole body counts.
    std::size_t size = body.find('\0');
    if (size == std::string::npos)
        size = body.size();
    std::size_t offset = 0;
    if (std::string_view(body).substr(0, size).starts_with("\xEF\xBB\xBF"))
        offset = 3; // dropped by starting the view after it, not by moving the text
    return Checked(std::move(body), offset, size - offset);
}

PageText PageText::FromText(std::string text)
{
    const std::size_t size = text.size();
    return Checked(std::move(text), 0, size);
}

} // namespace shangque
