// Cookie text routines and the cookie store over any input: no crash, no hang, and the merges keep
// their promises (Merge is stable when merged again, no "deleted" cookie survives a merge).
// Input: an old text and a new text separated by the first NUL byte.
#include "web/BrowserCookieStore.h"
#include "web/CookieJar.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool HasDeletedItem(const std::string& text)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        std::string item = text.substr(start, end - start);
        const auto first = item.find_first_not_of(' ');
        item = first == std::string::npos ? std::string() : item.substr(first);
        const auto eq = item.find('=');
        if (eq != std::string::npos && item.substr(eq + 1) == "deleted")
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    using namespace shangque;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string oldText = input.substr(0, nul);
    const std::string newText = nul == std::string::npos ? std::string() : input.substr(nul + 1);

    const std::string merged = CookieJar::Merge(oldText, newText);
    Check(CookieJar::Merge(merged, "") == merged);
    Check(!HasDeletedItem(merged));
    Check(merged.empty() || merged.back() == ';');

    const std::string mergedEx = CookieJar::MergeEx(oldText, newText);
    Check(mergedEx.find(' ') == std::string::npos || mergedEx.find("; ") != std::string::npos);
    Check(!HasDeletedItem(mergedEx));

    const std::string combined = CookieJar::Combine(oldText, newText);
    if (!newText.empty() && newText.find_first_not_of(' ') != std::string::npos)
        Check(!HasDeletedItem(combined));

    CookieJar::ValueOf(oldText, newText, false);
    CookieJar::ValueOf(oldText, newText, true);
    CookieJar::NameOf(oldText);
    CookieJar::HostOf(oldText, true, false);
    CookieJar::HostOf(oldText, false, true);
    CookieJar::SiteOf(oldText, true);

    auto& store = BrowserCookieStore::Instance();
    store.Set(oldText, CookieJar::NameOf(newText), newText);
    store.Read(oldText, true);
    CookieJar::StoreWrite(oldText, newText);
    CookieJar::StoreRead(oldText);
    CookieJar::ClearBrowserCookies(oldText);
    store.Clear();
    return 0;
}
