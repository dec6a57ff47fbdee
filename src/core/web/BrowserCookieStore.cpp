/*
 * Keeps a process-wide list of cookies guarded by m_mutex, each keyed by a host or domain plus a
 * name, and tells listeners about every change. Set parses Set-Cookie style text. If the new
 * cookie is already expired, Set deletes the stored entry; otherwise it passes the cookie to Put,
 * which inserts or overwrites it. Read builds a Cookie header for a URL. Listeners sit under their
 * own mutex and are called only after both locks are released.
 */
#include "web/BrowserCookieStore.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <curl/curl.h>

namespace shangque {

namespace {

std::string Lower(std::string text)
{
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The host of a URL or bare host name: lower case, without scheme, user, port, path or final dot.
std::string HostKey(const std::string& url)
{
    std::string host = url;
    if (auto scheme = host.find("://"); scheme != std::string::npos)
        host = host.substr(scheme + 3);
    host = host.substr(0, host.find_first_of("/?#"));
    if (auto at = host.rfind('@'); at != std::string::npos)
        host = host.substr(at + 1);
    host = host.substr(0, host.find(':'));
    while (!host.empty() && host.back() == '.')
        host.pop_back();
    return Lower(Trim(host));
}

bool IsExpired(const StoredCookie& cookie, std::time_t now)
{
    // expires 0 marks a session cookie, which never expires here.
    return cookie.expires != 0 && cookie.expires <= now;
}

} // namespace

BrowserCookieStore& BrowserCookieStore::Instance()
{
    static BrowserCookieStore* store = new BrowserCookieStore(); // outlives late workers at exit
    return *store;
}

bool BrowserCookieStore::Matches(const std::string& key, const std::string& host)
{
    // Key "example.com" matches host "example.com" and "a.example.com", but not "badexample.com",
    // which lacks the dot before the key.
    if (key.empty() || host.size() < key.size())
        return false;
    if (host == key)
        return true;
    return host.size() > key.size() && host.compare(host.size() - key.size(), key.size(), key) == 0
        && host[host.size() - key.size() - 1] == '.';
}

std::string BrowserCookieStore::Read(const std::string& url, bool include_http_only) const
{
    const std::string host = HostKey(url);
    const std::time_t now = std::time(nullptr);
    std::string text;
    std::lock_guard lock(m_mutex);
    // Cookies come out in storage order as name=value pairs. Expired ones are skipped but stay
    // stored until replaced or removed.
    for (const auto& cookie : m_cookies) {
        if (!Matches(cookie.key, host) || IsExpired(cookie, now) || (cookie.http_only && !include_http_only))
            continue;
        if (!text.empty())
            text += "; ";
        text += cookie.name + "=" + cookie.value;
    }
    return text;
}

void BrowserCookieStore::Set(const std::string& url, const std::string& name, const std::string& data)
{
    const std::string host = HostKey(url);
    const std::string cookie_name = Trim(name);
    if (host.empty() || cookie_name.empty())
        return;
    StoredCookie cookie;
    cookie.key = host;
    cookie.name = cookie_name;
    bool remove = false;
    std::size_t start = 0;
    // Parts are split at ';' and trimmed. The first part is the value and the rest are attributes;
    // unknown ones such as Path are ignored. Because the loop runs while start <= size, empty data
    // still gives one empty value.
    for (int index = 0; start <= data.size(); ++index) {
        const auto end = std::min(data.find(';', start), data.size());
        const std::string part = Trim(data.substr(start, end - start));
        start = end + 1;
        if (index == 0) {
            cookie.value = part;
            continue;
        }
        const auto eq = part.find('=');
        const std::string attribute = Lower(Trim(part.substr(0, eq)));
        const std::string value = eq == std::string::npos ? std::string() : Trim(part.substr(eq + 1));
        if (attribute == "httponly") {
            cookie.http_only = true;
        } else if (attribute == "expires") {
            // curl_getdate yields -1 for text it cannot parse, and the attribute is then ignored.
            const std::time_t when = curl_getdate(value.c_str(), nullptr);
            if (when != -1) {
                cookie.expires = when;
                remove = remove || when <= std::time(nullptr);
            }
        } else if (attribute == "max-age") {
            char* rest = nullptr;
            const long long seconds = std::strtoll(value.c_str(), &rest, 10);
            // Ignored unless strtoll converted at least one character.
            if (rest && rest != value.c_str()) {
                // A later Expires or Max-Age may still change expires, but once either has asked
                // for removal, the cookie is removed.
                remove = remove || seconds <= 0;
                cookie.expires = std::time(nullptr) + std::max(seconds, 0LL);
            }
        } else if (attribute == "domain") {
            std::string domain = Lower(value);
            while (!domain.empty() && domain.front() == '.')
                domain.erase(0, 1);
            // Leading dots are dropped. The domain must contain a dot and equal or enclose the
            // host. For host "a.example.com", Domain=.example.com is taken, but "com" or an
            // unrelated domain leaves the cookie keyed to the host.
            if (domain.find('.') != std::string::npos && Matches(domain, host)) {
                cookie.key = domain;
                cookie.host_only = false;
            }
        }
    }
    // An expired cookie is not stored; only an entry with the same key and name is removed, and
    // listeners hear of it.
    if (remove) {
        std::vector<CookieChange> changes;
        {
            std::lock_guard lock(m_mutex);
            auto it = std::find_if(m_cookies.begin(), m_cookies.end(),
                [&](const StoredCookie& c) { return c.key == cookie.key && c.name == cookie.name; });
            if (it != m_cookies.end()) {
                changes.push_back({ *it, true });
                m_cookies.erase(it);
            }
        }
        Notify(changes);
        return;
    }
    Put(cookie);
}

void BrowserCookieStore::Put(const StoredCookie& cookie)
{
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_cookies.begin(), m_cookies.end(),
            [&](const StoredCookie& c) { return c.key == cookie.key && c.name == cookie.name; });
        if (it == m_cookies.end()) {
            m_cookies.push_back(cookie);
        } else if (it->value == cookie.value && it->http_only == cookie.http_only && it->host_only == cookie.host_only
            && it->expires == cookie.expires) {
            return; // nothing changed: no notification, so a bridge cannot ping-pong
        } else {
            *it = cookie;
        }
    }
    // Listeners are told after the lock is released, with the change flagged false for a stored
    // cookie.
    Notify({ { cookie, false } });
}

bool BrowserCookieStore::Remove(const std::string& url, const std::string& name)
{
    const std::string host = HostKey(url);
    std::vector<CookieChange> changes;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_cookies.begin(); it != m_cookies.end();) {
            // Any key that domain-matches the URL's host is hit, so removing for "a.example.com"
            // also drops that name under "example.com". The name is compared untrimmed.
            if (it->name == name && Matches(it->key, host)) {
                changes.push_back({ *it, true });
                it = m_cookies.erase(it);
            } else {
                ++it;
            }
        }
    }
    Notify(changes);
    return !changes.empty();
}

std::vector<StoredCookie> BrowserCookieStore::All() const
{
    std::lock_guard lock(m_mutex);
    return m_cookies;
}

void BrowserCookieStore::Clear()
{
    std::vector<CookieChange> changes;
    {
        std::lock_guard lock(m_mutex);
        // Cookies are moved into the change list before clearing, so every listener hears of each
        // one.
        for (auto& cookie : m_cookies)
            changes.push_back({ std::move(cookie), true });
        m_cookies.clear();
    }
    Notify(changes);
}

int BrowserCookieStore::AddListener(Listener listener)
{
    std::lock_guard lock(m_listenerMutex);
    const int id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void BrowserCookieStore::RemoveListener(int id)
{
    std::lock_guard lock(m_listenerMutex);
    m_listeners.erase(id);
}

void BrowserCookieStore::Notify(const std::vector<CookieChange>& changes) const
{
    if (changes.empty())
        return;
    // Listeners are copied so they run without the lock; one removed meanwhile may still receive
    // this batch.
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(m_listenerMutex);
        for (const auto& [id, listener] : m_listeners)
            listeners.push_back(listener);
    }
    // Each change goes to every listener before the next change is sent.
    for (const auto& change : changes)
        for (const auto& listener : listeners)
            listener(change);
}

} // namespace shangque
