/*
 * Carries PlatformSession listener callbacks over to the widgets. Each callback turns its argument
 * into a QString and runs on this object's thread, either at once or queued. One instance per
 * AppContext is made on first use by Of. It registers as a listener when built and unregisters
 * when destroyed, after stopping both worker jobs. Network work (restoring the kept login,
 * heartbeats) runs on Job workers, and results come back only as listener events.
 */
#include "frame/LoginLabels.h"

#include "frame/AppContext.h"
#include "frame/MainWindow.h"
#include "store/DataFolder.h"
#include "web/LoginWindow.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

namespace shangque {

LoginLabels& LoginLabels::Of(AppContext& context)
{
    // Made on the first call and stored in the context, so later calls share the instance and its
    // labels.
    if (!context.login)
        context.login = std::make_shared<LoginLabels>(context);
    return *context.login;
}

LoginLabels::LoginLabels(AppContext& context)
    : m_context(context),
      m_session(context.session),
      m_text(QString::fromUtf8(PlatformSession::kLoggedOutText)),
      m_heartbeat(new QTimer(this))
{
    m_heartbeat->setObjectName(QStringLiteral("时钟2拼多多掉线心跳"));
    connect(m_heartbeat, &QTimer::timeout, this, &LoginLabels::Tick);
    m_session->KeepLoginIn(DataFolder::File(PlatformSession::kKeptLoginFile).string());
    m_session->AddListener(this);
}

LoginLabels::~LoginLabels()
{
    // Both jobs are stopped and joined before unregistering, so no worker is still inside a
    // session call that reports to this listener.
    m_restoreJob.Stop();
    m_restoreJob.Join();
    m_heartbeatJob.Stop();
    m_heartbeatJob.Join();
    m_session->RemoveListener(this);
    // The window and box are tracked by QPointer, so only ones still alive are deleted here.
    if (m_window)
        delete m_window.data();
    if (m_expiredBox)
        delete m_expiredBox.data();
}

void LoginLabels::AddLabel(QLabel* label)
{
    if (!label)
        return;
    // Labels destroyed since they were added are now null QPointers; they are dropped so the list
    // does not keep dead entries.
    m_labels.removeAll(nullptr);
    m_labels.append(label);
    label->setText(m_text);
}

// Compares only against the logged-out text, so any other label text counts as logged in.
bool LoginLabels::LoggedIn() const { return m_text != QString::fromUtf8(PlatformSession::kLoggedOutText); }

LoginWindow* LoginLabels::loginWindow() const { return m_window; }

LoginWindow* LoginLabels::OpenLoginWindow()
{
    // One window at a time: its destroyed signal becomes loginWindowClosed, and the QPointer
    // clears itself, so the next call opens a new one.
    if (!m_window) {
        m_window = new LoginWindow(m_context, m_context.mainWindow);
        connect(m_window, &QObject::destroyed, this, &LoginLabels::loginWindowClosed);
        m_window->show();
    }
    m_window->raise();
    m_window->activateWindow();
    return m_window;
}

template <typename Function> void LoginLabels::OnUiThread(Function function)
{
    // On the owning thread the call runs at once and keeps its order with the caller. From a
    // worker it is queued to this object's event loop, and Qt drops it if this object is destroyed
    // first.
    if (QThread::currentThread() == thread())
        function();
    else
        QMetaObject::invokeMethod(this, std::move(function), Qt::QueuedConnection);
}

void LoginLabels::OnLabels(const std::string& text)
{
    OnUiThread([this, text = QString::fromStdString(text)] { ApplyLabels(text); });
}

void LoginLabels::OnShopName(const std::string& name)
{
    OnUiThread([this, name = QString::fromStdString(name)] {
        if (m_context.mainWindow)
            m_context.mainWindow->SetShopName(name);
    });
}

void LoginLabels::OnMessage(const std::string& text)
{
    OnUiThread([this, text = QString::fromStdString(text)] { ShowMessage(text); });
}

void LoginLabels::OnHeartbeatPeriod(int milliseconds)
{
    OnUiThread([this, milliseconds] {
        // A period of 0 or below stops the timer; for example, 30000 restarts it with a 30-second
        // interval.
        if (milliseconds > 0)
            m_heartbeat->start(milliseconds);
        else
            m_heartbeat->stop();
    });
}

void LoginLabels::OnCloseLoginWindow()
{
    OnUiThread([this] {
        if (m_window)
            m_window->close();
    });
}

void LoginLabels::OnLoginExpired()
{
    OnUiThread([this] { AskToLogInAgain(); });
}

void LoginLabels::RestoreKeptLogin()
{
    // A restore already in progress is not started again; the call simply returns.
    if (m_restoreJob.Running())
        return;
    std::shared_ptr<PlatformSession> session = m_session;
    m_restoreJob.Start([session](std::stop_token stop, std::uint64_t) { session->RestoreKeptLogin(stop); });
}

void LoginLabels::AskToLogInAgain()
{
    if (m_expiredBox)
        return; // one box for the whole expired login, however many requests found it
    const QString text = QString::fromUtf8(PlatformSession::kExpiredMessage);
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("商鹊"), text, QMessageBox::NoButton,
                                m_context.mainWindow);
    // The box is deleted when closed, which clears m_expiredBox and lets a later expiry open a new
    // box.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("登录过期消息框"));
    QPushButton* again = box->addButton(QStringLiteral("重新登录"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box->setDefaultButton(again);
    connect(box, &QMessageBox::buttonClicked, this, [this, box, again](QAbstractButton* button) {
        if (button == again)
            OpenLoginWindow();
        box->close();
    });
    m_expiredBox = box;
    box->open();
    emit messageShown(text);
}

void LoginLabels::ApplyLabels(const QString& text)
{
    m_text = text;
    m_labels.removeAll(nullptr);
    for (const QPointer<QLabel>& label : m_labels)
        label->setText(text);
    emit labelsChanged(text);
}

void LoginLabels::ShowMessage(const QString& text)
{
    // In front of the login window while it is open, except the success message: the window closes right
    // after it, and the box must outlive it.
    QWidget* owner = m_context.mainWindow;
    if (m_window && m_window->isVisible() && text != QString::fromUtf8(PlatformSession::kLoggedInText))
        owner = m_window;
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("商鹊"), text, QMessageBox::Ok, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("登录消息框"));
    box->open();
    emit messageShown(text);
}

void LoginLabels::Tick()
{
    // The check waits on the network: off the UI thread. A tick that finds the last check still running
    // is skipped; what the check finds comes back as session events.
    if (m_heartbeatJob.Running())
        return;
    std::shared_ptr<PlatformSession> session = m_session;
    m_heartbeatJob.Start([session](std::stop_token stop, std::uint64_t) { session->Heartbeat(stop); });
}

} // namespace shangque
