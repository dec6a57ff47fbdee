#pragma once
// The one cookie store of the process, shared by every request (HttpClient::Fetch reads it before and
// writes it after each call) and, through a bridge, by the login window's web view. Cookies are kept
// per host or domain with an HttpOnly flag and an optional expiry; nothing is written to disk.
//
//   auto& store = BrowserCookieStore::Instance();
//   store.Set("https://mms.pinduoduo.com", "PASS_ID", "abc; domain=.pinduoduo.com; httponly");
//   std::string text = store.Read("https://mms.pinduoduo.com/home", true);   // "PASS_ID=abc"
//   int id = store.AddListener([](const CookieChange& c) { ... });           // called after each change
//
// A cookie stored under host or domain K is sent to K itself and to every host below it (x.K), as
// the platform's own store does. Thread-safe; listeners run on the thread that made the change,
// after the store's lock is released, and must not assume the UI thread.
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace shangque {

struct StoredCookie {
    std::string key; // host or domain, lower case, no leading dot
    std::string name;
    std::string value;
    bool http_only = false;
    bool host_only = true; // false when set with a domain attribute
    std::time_t expires = 0; // 0 = lives until the process ends
};

struct CookieChange {
    StoredCookie cookie;
    bool removed = false;
};

class BrowserCookieStore {
public:
    using Listener = std::function<void(const CookieChange&)>;

    static BrowserCookieStore& Instance();
    BrowserCookieStore() = default;
    BrowserCookieStore(const BrowserCookieStore&) = delete;
    BrowserCookieStore& operator=(const BrowserCookieStore&) = delete;

    // "name=value; name=value" of every live cookie for the URL's host (scheme optional; port and path
    // ignored), in the order they were first set; HttpOnly cookies only when asked for. "" when none.
    std::string Read(const std::string& url, bool include_http_only) const;

    // Sets one cookie for the URL: data is the value, optionally followed by attributes separated by
    // ";" ("expires=...", "max-age=N", "path=...", "domain=...", "httponly", "secure"). An expiry in the
    // past or max-age of 0 or less removes the cookie. A domain attribute that the URL's host does not
    // belong to is ignored (the cookie stays a host cookie).
    void Set(const std::string& url, const std::string& name, const std::string& data);

    // Removes the cookie of that name from the URL's host and from every domain above it; true when
    // one was there.
    bool Remove(const std::string& url, const std::string& name);

    // Puts a cookie in exactly as given (used by the web-view bridge); replaces one of the same key
    // and name.
    void Put(const StoredCookie& cookie);
    std::vector<StoredCookie> All() const;
    void Clear();

    int AddListener(Listener listener);
    void RemoveListener(int id);

private:
    void Notify(const std::vector<CookieChange>& changes) const;
    static bool Matches(const std::string& key, const std::string& host);

    mutable std::mutex m_mutex;
    std::vector<StoredCookie> m_cookies;
    mutable std::mutex m_listenerMutex;
    std::map<int, Listener> m_listeners;
    int m_nextListener = 1;
};

} // namespace shangque
