/*
 * Mirrors cookies both ways between a web engine cookie store and the process's
 * BrowserCookieStore. Cookies the page adds become Put calls, and removed or already-expired ones
 * become Set calls with max-age=0. Store changes become setCookie or deleteCookie on the web side.
 * On construction, every stored cookie is pushed to the web store, and then loadAllCookies asks
 * the web store to report its own. m_fromWeb is raised around the bridge's own writes, so a
 * listener call that reaches OnStoreChange directly during them is not echoed back.
 */
#include "web/WebCookieBridge.h"

#include "web/BrowserCookieStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <QMetaObject>
#include <QUrl>
#include <QWebEngineCookieStore>

namespace shangque {

namespace {

QUrl OriginOf(const std::string& key) { return QUrl(QStringLiteral("http://") + QString::fromStdString(key)); }

} // namespace

WebCookieBridge::WebCookieBridge(QWebEngineCookieStore* webStore, BrowserCookieStore& store, QObject* parent)
    : QObject(parent), m_webStore(webStore), m_store(store), m_relay(std::make_shared<Relay>())
{
    connect(webStore, &QWebEngineCookieStore::cookieAdded, this, &WebCookieBridge::OnWebCookieAdded);
    connect(webStore, &QWebEngineCookieStore::cookieRemoved, this, &WebCookieBridge::OnWebCookieRemoved);

    // The store's listeners run on whatever thread changed it, possibly just after this bridge is gone: the
    // listener touches only the shared relay, and the bridge is reached on the UI thread alone.
    m_relay->bridge = this;
    std::shared_ptr<Relay> relay = m_relay;
    m_listenerId = m_store.AddListener([relay](const CookieChange& change) {
        QCoreApplication* app = QCoreApplication::instance();
        // After destruction, alive is false, and any later call to the listener returns before
        // touching the bridge.
        if (!app || !relay->alive)
            return;
        // Calls on the UI thread are handled at once. Calls from other threads are queued to the
        // application object, so the bridge is only used on the UI thread.
        if (QThread::currentThread() == app->thread()) {
            if (relay->bridge)
                relay->bridge->OnStoreChange(change);
            return;
        }
        QMetaObject::invokeMethod(
            app, [relay, change] {
                if (relay->bridge)
                    relay->bridge->OnStoreChange(change);
            },
            Qt::QueuedConnection);
    });
    for (const StoredCookie& cookie : m_store.All())
        PushToWeb(cookie, false);
    webStore->loadAllCookies();
}

WebCookieBridge::~WebCookieBridge()
{
    m_relay->alive = false;
    m_store.RemoveListener(m_listenerId);
}

QNetworkCookie WebCookieBridge::ToNetworkCookie(const StoredCookie& cookie)
{
    QNetworkCookie result(QByteArray::fromStdString(cookie.name), QByteArray::fromStdString(cookie.value));
    // A host cookie carries no domain: the web store binds it to the origin's host.
    if (!cookie.host_only)
        result.setDomain(QStringLiteral(".") + QString::fromStdString(cookie.key));
    // Every cookie pushed to the page gets the path "/".
    result.setPath(QStringLiteral("/"));
    result.setHttpOnly(cookie.http_only);
    // An expiry of 0 marks a session cookie; other values are seconds since the epoch.
    if (cookie.expires != 0)
        result.setExpirationDate(QDateTime::fromSecsSinceEpoch(cookie.expires));
    return result;
}

StoredCookie WebCookieBridge::FromNetworkCookie(const QNetworkCookie& cookie)
{
    StoredCookie result;
    QString domain = cookie.domain().toLower();
    // A leading dot marks a domain cookie, and all leading dots are stripped from the key.
    // ".Shop.example" becomes the key "shop.example" with host_only false. An empty domain gives
    // an empty key, which both handlers ignore.
    result.host_only = !domain.startsWith(QLatin1Char('.'));
    while (domain.startsWith(QLatin1Char('.')))
        domain.remove(0, 1);
    result.key = domain.toStdString();
    result.name = cookie.name().toStdString();
    result.value = cookie.value().toStdString();
    result.http_only = cookie.isHttpOnly();
    result.expires = cookie.isSessionCookie() ? 0 : cookie.expirationDate().toSecsSinceEpoch();
    return result;
}

void WebCookieBridge::OnWebCookieAdded(const QNetworkCookie& cookie)
{
    StoredCookie stored = FromNetworkCookie(cookie);
    if (stored.key.empty() || stored.name.empty())
        return;
    m_fromWeb = true;
    // A cookie that arrives already expired is handled as a deletion. For a domain cookie the
    // header is "x; max-age=0; domain=a.example".
    if (stored.expires != 0 && stored.expires <= QDateTime::currentSecsSinceEpoch()) {
        const std::string domain = stored.host_only ? std::string() : "; domain=" + stored.key;
        m_store.Set("http://" + stored.key, stored.name, "x; max-age=0" + domain);
    } else {
        m_store.Put(stored);
    }
    m_fromWeb = false;
}

void WebCookieBridge::OnWebCookieRemoved(const QNetworkCookie& cookie)
{
    const StoredCookie stored = FromNetworkCookie(cookie);
    if (stored.key.empty() || stored.name.empty())
        return;
    // Only the very cookie the page dropped: same key, same name.
    const std::string domain = stored.host_only ? std::string() : "; domain=" + stored.key;
    m_fromWeb = true;
    m_store.Set("http://" + stored.key, stored.name, "x; max-age=0" + domain);
    m_fromWeb = false;
}

void WebCookieBridge::OnStoreChange(const CookieChange& change)
{
    if (m_fromWeb)
        return;
    PushToWeb(change.cookie, change.removed);
}

void WebCookieBridge::PushToWeb(const StoredCookie& cookie, bool removed)
{
    // Cookies with no key, or a missing web store, are skipped.
    if (!m_webStore || cookie.key.empty())
        return;
    const QNetworkCookie networkCookie = ToNetworkCookie(cookie);
    // Both calls pass the cookie's origin, which binds a host-only cookie (one with no domain) to
    // that host.
    if (removed)
        m_webStore->deleteCookie(networkCookie, OriginOf(cookie.key));
    else
        m_webStore->setCookie(networkCookie, OriginOf(cookie.key));
}

} // namespace shangque
