/*
 * Implements the cookie text routines: three merge styles that fold a newer cookie text into an
 * older one, lookups of one item's name or value, host extraction through libcurl's URL parser,
 * and bridges that copy items between a text and the process-wide BrowserCookieStore. Texts are
 * split byte by byte at ";" with SplitBytes, so values that are not UTF-8 pass through unchanged.
 * The Store* and Browser* routines build a URL from HostOf and then call the store's Read, Set and
 * Remove, so the store's host-and-domain matching decides which cookies are seen or changed.
 */
#include "web/CookieJar.h"

#include "util/Text.h"
#include "web/BrowserCookieStore.h"
#include "web/ByteSplit.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace shangque {

namespace {

// Strips spaces, tabs, CR and LF at both ends; a text made only of those characters gives "".
std::string Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// Each byte is cast to unsigned char so that bytes above 127 never reach tolower as negative
// values.
std::string Lower(std::string text)
{
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Byte-wise ASCII comparison that ignores case; texts of different lengths never match, so "id"
// and "uid" stay apart.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Removes every space byte, including ones inside values ("a=1 2" becomes "a=12"); tabs are kept.
std::string WithoutSpaces(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

bool EndsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The last two labels of a host name; an IPv4 address stays whole.
std::string LastTwoLabels(const std::string& host)
{
    if (!host.empty() && host.find_first_not_of("0123456789.") == std::string::npos)
        return host;
    const auto last = host.rfind('.');
    // A single label ("localhost"), or a name whose only dot is its first byte, is returned as it
    // is.
    if (last == std::string::npos || last == 0)
        return host;
    // Searching back from just before the last dot, "a.b.shop.com" gives "shop.com"; "shop.com"
    // has no earlier dot and stays whole.
    const auto before = host.rfind('.', last - 1);
    return before == std::string::npos ? host : host.substr(before + 1);
}

// The value of one name=value item, "" when it has no "=".
std::string ValuePart(const std::string& item)
{
    const auto eq = item.find('=');
    return eq == std::string::npos ? std::string() : item.substr(eq + 1);
}

// Its expiry is already in the past, so BrowserCookieStore::Set removes the cookie instead of
// storing it.
const char* const kExpiredData = "deleted; expires=Fri, 1-Jan-1999 1:1:1 GMT; path=/;";

} // namespace

std::string CookieJar::Merge(const std::string& oldText, const std::string& newText)
{
    std::string oldTrimmed = Trim(oldText);
    std::string newTrimmed = Trim(newText);
    if (!newTrimmed.empty() && newTrimmed.back() != ';')
        newTrimmed += ';';
    // Old items keep their order and their leading spaces; for example, old "a=1; b=2" and new
    // "b=3; c=" give "a=1; b=3;", because c's empty value is dropped at the end.
    std::vector<std::string> items = SplitBytes(oldTrimmed, ";");
    for (const auto& item : SplitBytes(newTrimmed, ";")) {
        const auto eq = item.find('=');
        // A new item without "=" is never added and never replaces anything.
        if (eq == std::string::npos)
            continue;
        const std::string name = Trim(std::string_view(item).substr(0, eq));
        auto found = std::find_if(items.begin(), items.end(), [&](const std::string& old) {
            // Old items without "=" are never matched, even when their whole text equals the name.
            return old.find('=') != std::string::npos && EqualNoCase(NameOf(old), name);
        });
        if (found == items.end()) {
            // The new item goes in untrimmed; the output loop below trims it.
            items.push_back(item);
            continue;
        }
        // the matched item is replaced where it stands, and so is every identical copy of it
        const std::string piece = Trim(*found);
        for (auto& old : items)
            if (EqualNoCase(Trim(old), piece))
                old = item;
    }
    std::string result;
    for (const auto& item : items) {
        const std::string trimmed = Trim(item);
        // an empty value or "deleted" means the cookie is gone; a value that merely ends in "="
        // (Base64) is kept
        const auto eq = trimmed.find('=');
        // An item without "=" gets the placeholder value "-", so it passes the empty-value test
        // and is carried along.
        const std::string value = eq == std::string::npos ? std::string("-") : trimmed.substr(eq + 1);
        if (trimmed.empty() || value.empty() || value == "deleted")
            continue;
        result += trimmed + "; ";
    }
    // Trimming removes the final space and leaves the trailing ";"; when every item was dropped,
    // the result is "".
    return Trim(result);
}

std::string CookieJar::MergeEx(const std::string& oldText, const std::string& newText)
{
    std::vector<std::string> list;
    // New items come first; spaces are removed from both texts before splitting, and the empty
    // pieces that ";;" produces are skipped.
    for (auto& item : SplitBytes(WithoutSpaces(newText), ";"))
        if (!item.empty())
            list.push_back(std::move(item));
    for (auto& item : SplitBytes(WithoutSpaces(oldText), ";")) {
        if (item.empty())
            continue;
        const std::string name = NameOf(item);
        // Names are compared with exact case here, unlike in Merge, so "ID" and "id" both survive.
        const bool present
            = std::any_of(list.begin(), list.end(), [&](const std::string& kept) { return NameOf(kept) == name; });
        if (!present)
            list.push_back(std::move(item));
    }
    // deleted items go, and identical items are kept once (first occurrence)
    std::vector<std::string> kept;
    for (auto& item : list)
        if (!EndsWith(item, "=deleted") && std::find(kept.begin(), kept.end(), item) == kept.end())
            kept.push_back(std::move(item));
    return JoinText(kept, "; ");
}

std::string CookieJar::Combine(const std::string& oldText, const std::string& newText)
{
    const std::string oldClean = WithoutSpaces(oldText);
    const std::string newClean = WithoutSpaces(newText);
    // An empty new text returns the old one unmerged, so its "deleted" or empty items are not
    // filtered out.
    if (newClean.empty())
        return oldClean;
    std::vector<std::pair<std::string, std::string>> pairs;
    // Each name keeps the position where it first appeared, and a later pair with the same name
    // overwrites the value in place: old "a=1;b=2" and new "b=deleted;c=3" give "a=1;c=3;".
    for (const auto& item : SplitBytes(oldClean, ";"))
        pairs.emplace_back(NameOf(item), ValuePart(item));
    for (const auto& item : SplitBytes(newClean, ";")) {
        const std::string name = NameOf(item);
        auto found = std::find_if(pairs.begin(), pairs.end(), [&](const auto& pair) { return pair.first == name; });
        if (found != pairs.end())
            found->second = ValuePart(item);
        else
            pairs.emplace_back(name, ValuePart(item));
    }
    std::string result;
    // Items without "=" have an empty value and so never reach the result.
    for (const auto& [name, value] : pairs)
        if (!name.empty() && !value.empty() && value != "deleted")
            result += name + "=" + value + ";";
    return result;
}

std::string CookieJar::NameOf(const std::string& item)
{
    const auto eq = item.find('=');
    return Trim(eq == std::string::npos ? std::string_view(item) : std::string_view(item).substr(0, eq));
}

std::string CookieJar::ValueOf(const std::string& text, const std::string& name, bool bare)
{
    std::string value;
    // Only the first matching item counts; later items with the same name are ignored.
    for (const auto& raw : SplitBytes(Trim(text), ";")) {
        const std::string item = Trim(raw);
        const auto eq = item.find('=');
        if (eq == std::string::npos || !EqualNoCase(Trim(std::string_view(item).substr(0, eq)), Trim(name)))
            continue;
        // The value runs from the first "=" (values such as Base64 may hold "=" themselves) up to a
        // ":" when the item has one.
        value = item.substr(eq + 1);
        // "sid=abc:1" gives "abc"; without a ":", find returns npos and the whole value is kept.
        value = value.substr(0, value.find(':'));
        break;
    }
    // An empty value comes back bare even when bare is false, so a missing cookie and an empty one
    // both give "".
    if (!bare && !value.empty())
        return name + "=" + value;
    return value;
}

std::string CookieJar::HostOf(const std::string& url, bool two_labels, bool keep_port)
{
    // Parsed as a URL, so only the authority counts: "http://" further on (a picture address with
    // "?r=http://merchant/") must never name the host whose cookies the request gets.
    std::string text = Trim(url);
    if (text.empty())
        return {};
    const auto scheme = text.find("://");
    if (scheme == std::string::npos || text.find_first_of("/?#") < scheme)
        text = "http://" + text; // a bare host, as the store's callers pass it
    CURLU* handle = curl_url();
    if (!handle)
        return {};
    std::string host;
    // CURLU_NON_SUPPORT_SCHEME lets any scheme parse; a text that libcurl rejects leaves host
    // empty, so the result is "".
    if (curl_url_set(handle, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char* part = nullptr;
        if (curl_url_get(handle, CURLUPART_HOST, &part, 0) == CURLUE_OK && part) {
            host = Lower(part);
            curl_free(part);
            part = nullptr;
            if (keep_port && curl_url_get(handle, CURLUPART_PORT, &part, 0) == CURLUE_OK && part) {
                host += std::string(":") + part;
                curl_free(part);
            }
        }
    }
    // Reached on every path after the handle was made, including parse failures.
    curl_url_cleanup(handle);
    return two_labels ? LastTwoLabels(host) : host;
}

std::string CookieJar::SiteOf(const std::string& url, bool two_labels)
{
    return HostOf(url, two_labels, false);
}

std::string CookieJar::StoreRead(const std::string& domain)
{
    // The host is rebuilt as a plain http URL, so any path or port in the argument is dropped
    // before the store matches keys.
    return BrowserCookieStore::Instance().Read("http://" + HostOf(domain, false, false), false);
}

void CookieJar::StoreWrite(const std::string& domain, const std::string& text)
{
    const std::string host = HostOf(domain, false, false);
    // An https scheme is kept when the argument had one; a bare host or any other scheme becomes
    // http.
    const std::string url = (domain.rfind("https://", 0) == 0 ? "https://" : "http://") + host;
    auto& store = BrowserCookieStore::Instance();
    for (const auto& item : SplitBytes(text, ";")) {
        const auto eq = item.find('=');
        if (eq == std::string::npos)
            continue;
        // Each item becomes one Set call, with the text after its first "=" as data; because items
        // were split at ";", no attributes reach Set, so every cookie is a host cookie without
        // expiry.
        store.Set(url, Trim(std::string_view(item).substr(0, eq)), item.substr(eq + 1));
    }
}

void CookieJar::StoreForgetDeleted(const std::string& domain, const std::string& text)
{
    const std::string url = "http://" + HostOf(domain, false, false);
    auto& store = BrowserCookieStore::Instance();
    for (const auto& item : SplitBytes(text, ";")) {
        const auto eq = item.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string value = Trim(std::string_view(item).substr(eq + 1));
        if (value.empty() || value == "deleted")
            store.Remove(url, Trim(std::string_view(item).substr(0, eq)));
    }
}

std::string CookieJar::ReadBrowserCookies(const std::string& url, const std::string& name)
{
    auto& store = BrowserCookieStore::Instance();
    const std::string full = "http://" + url;
    // The first read has no HttpOnly cookies and the second has all of them, so Combine yields
    // each live cookie once; a store holding a=1 and HttpOnly s=2, set in that order, gives
    // "a=1;s=2;".
    const std::string all = Combine(store.Read(full, false), store.Read(full, true));
    return name.empty() ? all : ValueOf(all, name, false);
}

void CookieJar::ClearBrowserCookies(const std::string& url)
{
    // The domain form keeps the last two labels, so "mms.shop.com" gives "shop.com".
    const std::string domain = SiteOf(url, true);
    const std::string full = "http://" + url;
    auto& store = BrowserCookieStore::Instance();
    for (const auto& item : SplitBytes(ReadBrowserCookies(url), ";")) {
        const std::string name = NameOf(item);
        if (name.empty())
            continue;
        // The first expired Set removes the cookie kept under the URL's own host; the second, with
        // a domain attribute, removes the one kept under the two-label domain.
        store.Set(full, name, kExpiredData);
        store.Set(full, name, std::string(kExpiredData).append(" domain=").append(domain));
    }
}

} // namespace shangque
