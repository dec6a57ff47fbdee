#pragma once
// Cookie text routines. Cookie text is what a "Cookie" request header holds: name=value items
// separated by ";" (with or without a following space); items without "=" are carried along but
// never make a cookie, and the value "deleted" marks a cookie that the server removed. Three
// writing styles come out of the merges, and every routine accepts all three as input:
//   Merge   -> "a=1; b=2;"   (HttpClient::Fetch, FetchDetached)
//   MergeEx -> "a=1; b=2"    (HttpClient::FetchEx)
//   Combine -> "a=1;b=2;"
// The Store*/Browser* routines move cookies between a text and BrowserCookieStore.
// Names are always matched as whole names: "id" never matches the item "uid=1".
#include <string>

namespace shangque {

class CookieJar {
public:
    // New values replace old ones where they stand; new names are appended; items with an empty
    // value or the value "deleted" are dropped. Result "a=1; b=2;" or "".
    static std::string Merge(const std::string& oldText, const std::string& newText);
    // New items first, then the old items whose name is not among them; "deleted" items dropped;
    // spaces removed. Result "b=3; c=4; a=1".
    static std::string MergeEx(const std::string& oldText, const std::string& newText);
    // Like Merge but without spaces: "a=1;b=2;". Pairs with an empty name or value are dropped.
    static std::string Combine(const std::string& oldText, const std::string& newText);

    // The trimmed name of one item (the whole item, trimmed, when it has no "=").
    static std::string NameOf(const std::string& item);
    // The value of the first item whose name equals `name` ignoring letter case; with `bare` false
    // and a value found, `name` as the caller wrote it + "=" + value. "" when there is none.
    static std::string ValueOf(const std::string& text, const std::string& name, bool bare = false);

    // The lower-case host of a URL, without port unless keep_port; with two_labels only its last two
    // labels (the registrable domain the cookie store is keyed by).
    static std::string HostOf(const std::string& url, bool two_labels, bool keep_port);
    // The domain used when expiring cookies: host without port, last two labels with two_labels.
    static std::string SiteOf(const std::string& url, bool two_labels);

    // Cookie text the store holds for a domain (HttpOnly cookies excluded).
    static std::string StoreRead(const std::string& domain);
    // Puts every name=value item of the text into the store for the domain, without attributes.
    static void StoreWrite(const std::string& domain, const std::string& text);
    // Removes from the store, for the domain, every cookie that the text names with an empty value
    // or the value "deleted" (the server's way of deleting it).
    static void StoreForgetDeleted(const std::string& domain, const std::string& text);
    // All cookies of a URL given without scheme, HttpOnly ones included ("a=1;b=2;"), or with a
    // name only that cookie as name=value.
    static std::string ReadBrowserCookies(const std::string& url, const std::string& name = {});
    // Expires every cookie of a URL given without scheme, as host cookie and as domain cookie.
    static void ClearBrowserCookies(const std::string& url);
};

} // namespace shangque
