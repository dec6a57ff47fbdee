#pragma once
// A cookie text shared by many workers (the merchant login's cookies): each reader gets a whole copy,
// each writer replaces the whole text, so a reader sees either the old or the new text, never a mix,
// and the last writer wins. A request takes a copy into HttpRequest::cookies and, when it is done,
// hands the rewritten text back with Set().
//
//   HttpRequest req{.url = url};
//   req.cookies = session.Get();
//   HttpClient::Fetch(req);
//   session.Set(req.cookies);
#include <mutex>
#include <string>

namespace shangque {

class CookieText {
public:
    CookieText() = default;
    explicit CookieText(std::string text)
        : m_text(std::move(text))
    {
    }
    CookieText(const CookieText&) = delete;
    CookieText& operator=(const CookieText&) = delete;

    std::string Get() const
    {
        std::lock_guard lock(m_mutex);
        return m_text;
    }
    void Set(std::string text)
    {
        std::lock_guard lock(m_mutex);
        m_text.swap(text);
    }
    // Replaces the text only when it still equals `expected`; true when it did.
    bool Replace(const std::string& expected, std::string text)
    {
        std::lock_guard lock(m_mutex);
        if (m_text != expected)
            return false;
        m_text.swap(text);
        return true;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_text;
};

} // namespace shangque
