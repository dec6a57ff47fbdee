// Fuzz target: the hot-word finder's readers of the category and hot-word answers. Whatever the text
// holds, a category box only ever gets named items with positive ids, and every hot-word row carries
// digit figures and a whole-number quality index.
#include "backend/HotWordFinder.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool Digits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

void CheckItems(const std::optional<std::vector<shangque::ShopCategory>>& items)
{
    if (!items)
        return;
    for (const shangque::ShopCategory& item : *items)
        if (item.name.empty() || item.id <= 0)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace shangque;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckItems(HotWordFinder::ParseTopCategories(text));
    CheckItems(HotWordFinder::ParseLevel2Categories(text));
    CheckItems(HotWordFinder::ParseLevel3Categories(text));
    for (const HotWordRow& row : HotWordFinder::ParseHotWords(text))
        if (!Digits(row.heat) || !Digits(row.richness) || !Digits(row.quality))
            std::abort();
    HotWordFinder::SplitWords(text);
    return 0;
}
