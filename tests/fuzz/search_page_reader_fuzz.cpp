// Fuzz target: the fast search-page reader against the plain reading (JSON parser + the page's four
// patterns) on arbitrary text, both as a text and as a response body. Any difference in the lists, the paid
// flags or the JSON verdict stops the run.
#include "extract/PageText.h"
#include "ranking/KeywordRankFinder.h"
#include "ranking/SearchPagePatterns.h"
#include "ranking/SearchPageReader.h"
#include "util/Encoding.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace shangque;

bool Same(const SearchItem& a, bool aJson, const SearchItem& b, bool bJson)
{
    return aJson == bJson && a.paid == b.paid && a.goods_ids == b.goods_ids && a.names == b.names
        && a.prices == b.prices && a.sales == b.sales;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool fastJson = false, plainJson = false;
    const SearchItem fast = KeywordRankFinder::ParseSearchPage(text, &fastJson);
    const SearchItem plain = ReadSearchPageByPatterns(text, &plainJson);
    if (!Same(fast, fastJson, plain, plainJson))
        std::abort();

    const PageText page = PageText::FromBody(text);
    const std::string decoded = Utf8BytesToText(text);
    if (page.View() != decoded)
        std::abort();
    bool pageJson = false, decodedJson = false;
    const SearchItem viaPage = ReadSearchPageText(page.View(), &pageJson);
    const SearchItem viaText = ReadSearchPageByPatterns(decoded, &decodedJson);
    if (!Same(viaPage, pageJson, viaText, decodedJson))
        std::abort();
    return 0;
}
