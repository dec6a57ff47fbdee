#pragma once
// The window side of the merchant login: writes the login-state text into the labels of the pages that
// need the merchant backend, the shop name into the main window's status bar, runs the heartbeat timer
// "时钟2拼多多掉线心跳" with the period a login sets, shows the session's messages and opens the one
// login window. It listens to the PlatformSession of the AppContext; events from worker threads are
// queued onto the UI thread.
//
//   LoginLabels& login = LoginLabels::Of(context);
//   login.AddLabel(label);                       // shows "未登录" until a login succeeds
//   if (!login.LoggedIn()) login.OpenLoginWindow();
//   connect(&login, &LoginLabels::loginWindowClosed, this, [&] { ... });
//   login.RestoreKeptLogin();                    // at start: the login kept in the data folder, if it holds
//
// The login is kept across restarts (the session's cookies, owner-only, in the data folder). When any
// merchant request is answered with an expired login, every label reads "未登录" and a box says
// "登录已过期，请重新登录" with a button that opens the login window.
#include "jobs/Job.h"
#include "web/PlatformSession.h"

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;

class QTimer;

namespace shangque {

struct AppContext;
class LoginWindow;

class LoginLabels : public QObject, public SessionListener {
    Q_OBJECT
public:
    // The one of the context, created on first use.
    static LoginLabels& Of(AppContext& context);

    explicit LoginLabels(AppContext& context);
    ~LoginLabels() override;

    PlatformSession& session() const { return *m_session; }

    // A login-state label of a page; it shows the current text at once.
    void AddLabel(QLabel* label);
    // The text of the labels: "登录成功" or "未登录".
    QString Text() const { return m_text; }
    // A feature counts as logged in when its label does not read "未登录".
    bool LoggedIn() const;

    // Checks the login kept in the data folder on a worker; the labels follow what the backend says.
    void RestoreKeptLogin();
    // The "登录已过期，请重新登录" box while it is open.
    QMessageBox* expiredBox() const { return m_expiredBox; }

    // Opens the login window, or brings the open one to the front.
    LoginWindow* OpenLoginWindow();
    LoginWindow* loginWindow() const;
    QTimer* heartbeatTimer() const { return m_heartbeat; }

signals:
    void labelsChanged(const QString& text);
    void loginWindowClosed();
    // A message the session asked to show (the box is shown as well).
    void messageShown(const QString& text);

private:
    // SessionListener: any thread; each is carried out on the UI thread.
    void OnLabels(const std::string& text) override;
    void OnShopName(const std::string& name) override;
    void OnMessage(const std::string& text) override;
    void OnHeartbeatPeriod(int milliseconds) override;
    void OnCloseLoginWindow() override;
    void OnLoginExpired() override;

    template <typename Function> void OnUiThread(Function function);
    void ApplyLabels(const QString& text);
    void ShowMessage(const QString& text);
    void AskToLogInAgain();
    void Tick();

    AppContext& m_context;
    std::shared_ptr<PlatformSession> m_session;
    QList<QPointer<QLabel>> m_labels;
    QString m_text;
    QTimer* m_heartbeat;
    QPointer<LoginWindow> m_window;
    QPointer<QMessageBox> m_expiredBox;
    Job m_heartbeatJob;
    Job m_restoreJob;
};

} // namespace shangque
