#pragma once
// Keeps the cookie store of a web view's profile and the process's BrowserCookieStore in step, both
// ways: cookies that a page sets (or deletes) reach the store, so the requests see a login made in the
// browser; cookies that the requests or the login routines put into the store (or expire) reach the
// page. Created with the profile's QWebEngineCookieStore; lives as long as that store.
//
//   auto* profile = new QWebEngineProfile(this);            // off the record: nothing on disk
//   new WebCookieBridge(profile->cookieStore(), BrowserCookieStore::Instance(), this);
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>

class QWebEngineCookieStore;

namespace shangque {

class BrowserCookieStore;
struct StoredCookie;
struct CookieChange;

class WebCookieBridge : public QObject {
    Q_OBJECT
public:
    // Copies every cookie of the store into the web store, then follows both.
    WebCookieBridge(QWebEngineCookieStore* webStore, BrowserCookieStore& store, QObject* parent = nullptr);
    ~WebCookieBridge() override;

    // The web form of a stored cookie and back.
    static QNetworkCookie ToNetworkCookie(const StoredCookie& cookie);
    static StoredCookie FromNetworkCookie(const QNetworkCookie& cookie);

private:
    void OnWebCookieAdded(const QNetworkCookie& cookie);
    void OnWebCookieRemoved(const QNetworkCookie& cookie);
    void OnStoreChange(const CookieChange& change);
    void PushToWeb(const StoredCookie& cookie, bool removed);

    QPointer<QWebEngineCookieStore> m_webStore;
    BrowserCookieStore& m_store;
    int m_listenerId = 0;
    bool m_fromWeb = false; // a change of the store that the web store itself caused is not echoed back
    // Shared with the store's listener, which may still run on another thread after the bridge is gone.
    struct Relay {
        std::atomic<bool> alive{true};
        QPointer<WebCookieBridge> bridge; // read and cleared on the UI thread only
    };
    std::shared_ptr<Relay> m_relay;
};

} // namespace shangque
