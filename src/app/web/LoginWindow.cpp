/*
 * Builds the login window and ties its two login paths to the shared PlatformSession. The password
 * login and the browser takeover share one Job, and the captcha has its own. Each job runs on
 * another thread and hands its result back through Deliver, which drops results from runs that
 * were superseded or that finish after the window is gone. The embedded browser and its profile
 * are created lazily on the first show. The form's boxes are saved exactly once, on close or on
 * destruction, whichever comes first.
 */
#include "web/LoginWindow.h"

#include "frame/AppContext.h"
#include "frame/SettingsBinding.h"
#include "web/CookieJar.h"
#include "web/BrowserCookieStore.h"
#include "web/Hosts.h"
#include "web/PasswordKeychain.h"
#include "web/WebCookieBridge.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace shangque {

namespace {

// The merchant host without its scheme, as the browser-cookie routines take it.
std::string MerchantSite()
{
    std::string base = Hosts::Get("merchant");
    for (const char* scheme : {"https://", "http://"}) {
        const std::string prefix = scheme;
        if (base.rfind(prefix, 0) == 0)
            return base.substr(prefix.size());
    }
    return base;
}

} // namespace

LoginWindow::LoginWindow(AppContext& context, QWidget* owner) : QWidget(owner, Qt::Window), m_context(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("窗口2登录拼多多"));
    setWindowTitle(QStringLiteral("登录拼多多"));
    resize(937, 539);
    BuildControls();

    // Opening: the merchant cookies of the store are expired first, so the browser starts without a login
    // (done before the captcha request, which would otherwise write them back when it ends); then a captcha,
    // the saved boxes (the password from the secret store only), and the browser when the window is shown.
    if (const std::string site = MerchantSite(); !site.empty())
        CookieJar::ClearBrowserCookies(site + "/userinfo");
    LoadCaptcha();
    SettingsBinding::RestoreWindow(this, false, m_context.settingsPath);
    // The answer arrives later, so it fills the box only if nothing was typed in the meantime.
    PasswordKeychain().Read(QString::fromUtf8(kPasswordKey), this, [this](const QString& password) {
        if (m_password->text().isEmpty())
            m_password->setText(password);
    });
}

LoginWindow::~LoginWindow()
{
    // A request still under way is aborted; its result is not wanted any more.
    m_captchaJob.Stop();
    // Both jobs are stopped before either is joined, so the two requests wind down in parallel.
    // After the joins, no job thread can call Deliver on a destroyed window.
    m_loginJob.Stop();
    m_captchaJob.Join();
    m_loginJob.Join();
    // Destroyed without being closed (the program ends with the window open): the boxes are kept all the same.
    SaveBoxes();
    // The page must go before its profile.
    delete m_browser;
    m_browser = nullptr;
    // Deleting the profile also deletes the WebCookieBridge that OpenBrowser parented to it.
    delete m_profile;
}

void LoginWindow::BuildControls()
{
    m_browserArea = new QWidget(this);
    m_browserArea->setMinimumSize(600, 420);
    auto* browserLayout = new QVBoxLayout(m_browserArea);
    browserLayout->setContentsMargins(0, 0, 0, 0);

    auto* browserNote = new QLabel(
        QStringLiteral("因拼多多升级，方式一暂时关闭，请用方式二登录。\r\n"
                       "账号安全问题请不用担心，一个钱提现不到别人的卡，二个异地登录需要短信验证码。"
                       "您也可以用子账号登录，但需开通管理权限。"),
        this);
    browserNote->setWordWrap(true);

    auto* left = new QVBoxLayout;
    left->addWidget(m_browserArea, 1);
    left->addWidget(browserNote);

    auto* group = new QGroupBox(QStringLiteral("登录方式二:(拼多多账号密码)"), this);
    m_account = new QLineEdit(group);
    m_account->setObjectName(QStringLiteral("编辑框2拼多多账号"));
    m_password = new QLineEdit(group);
    m_password->setObjectName(QString::fromUtf8(kPasswordKey));
    m_password->setEchoMode(QLineEdit::Password);
    // textEdited fires only for user edits, not for setText from the keychain answer. This lets
    // SaveBoxes tell a user-cleared box from a box that is empty because the answer has not
    // arrived.
    connect(m_password, &QLineEdit::textEdited, this, [this] { m_passwordEdited = true; });
    m_captcha = new QLineEdit(group);
    m_captcha->setObjectName(QStringLiteral("编辑框2拼多多登录验证码"));
    m_picture = new QLabel(group);
    m_picture->setObjectName(QStringLiteral("图片框2拼多多登录2post"));
    m_picture->setFixedSize(120, 44);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setCursor(Qt::PointingHandCursor);
    m_picture->setToolTip(QStringLiteral("看不清？点击换一张"));
    // The filter turns a click on the picture into a new captcha request.
    m_picture->installEventFilter(this);
    m_login = new QPushButton(QStringLiteral("登录"), group);
    m_login->setObjectName(QStringLiteral("按钮2拼多多登录2登录"));
    auto* hint = new QLabel(QStringLiteral("提示：如提示需要手机验证，请用网页先登录一遍验证手机。"), group);
    hint->setWordWrap(true);

    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("网页登录不了到这里-->"), group), 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("账号："), group), 1, 0);
    grid->addWidget(m_account, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("密码："), group), 2, 0);
    grid->addWidget(m_password, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("验证码："), group), 3, 0);
    grid->addWidget(m_captcha, 3, 1);
    grid->addWidget(m_picture, 3, 2);
    grid->addWidget(m_login, 4, 1, 1, 2);
    grid->addWidget(hint, 5, 0, 1, 3);

    m_takeOver = new QPushButton(QStringLiteral("获取权限并关闭"), this);
    m_takeOver->setObjectName(QStringLiteral("按钮2拼多多登录2获取权限并关闭"));
    auto* takeOverRow = new QHBoxLayout;
    takeOverRow->addWidget(new QLabel(QStringLiteral("网页登录成功后点这里-->"), this));
    takeOverRow->addWidget(m_takeOver);

    auto* right = new QVBoxLayout;
    right->addWidget(group);
    right->addStretch(1);
    right->addLayout(takeOverRow);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    connect(m_login, &QPushButton::clicked, this, &LoginWindow::PasswordLogin);
    connect(m_captcha, &QLineEdit::returnPressed, this, &LoginWindow::PasswordLogin);
    connect(m_takeOver, &QPushButton::clicked, this, &LoginWindow::TakeBrowserLogin);
}

void LoginWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later shows do nothing, so the browser and its profile are created only once.
    if (!m_opened) {
        m_opened = true;
        OpenBrowser();
    }
}

void LoginWindow::OpenBrowser()
{
    // Off the record: the page keeps nothing on disk; its cookies live in the process's store.
    m_profile = new QWebEngineProfile();
    // The bridge is parented to the profile, so it lives exactly as long as the profile's cookie
    // store.
    new WebCookieBridge(m_profile->cookieStore(), BrowserCookieStore::Instance(), m_profile);
    m_browser = new QWebEngineView(m_browserArea);
    m_browser->setObjectName(QStringLiteral("互联网浏览器2拼多多登录"));
    m_browser->setPage(new QWebEnginePage(m_profile, m_browser));
    m_browserArea->layout()->addWidget(m_browser);
    const QString base = QString::fromStdString(Hosts::Get("merchant"));
    // With no merchant host configured, the browser stays blank.
    if (!base.isEmpty())
        m_browser->load(QUrl(base + QStringLiteral("/")));
}

void LoginWindow::closeEvent(QCloseEvent* event)
{
    SaveBoxes();
    QWidget::closeEvent(event);
}

void LoginWindow::SaveBoxes()
{
    if (m_saved)
        return;
    m_saved = true;
    SettingsBinding::SaveWindow(this, false, {}, m_context.settingsPath);
    // An empty box removes the kept password only when the merchant emptied it: it is also empty while
    // the secret store's answer has not arrived yet.
    const QString password = m_password->text();
    // Writing an empty password removes the keychain entry, so an untouched, still-empty box must
    // not be written.
    if (!password.isEmpty() || m_passwordEdited)
        PasswordKeychain().Write(QString::fromUtf8(kPasswordKey), password);
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picture && event->type() == QEvent::MouseButtonRelease) {
        LoadCaptcha();
        // Returning true consumes the release, so the label does nothing else with it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

template <typename Result, typename Done>
void LoginWindow::Deliver(Job& job, std::uint64_t generation, Result result, Done done)
{
    QPointer<LoginWindow> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, &job, generation, result = std::move(result), done = std::move(done)]() mutable {
            // The self check comes first, so the job member captured by reference is touched only
            // while the window exists. IsCurrent drops the result of a run that a later Start has
            // replaced.
            if (self && job.IsCurrent(generation))
                done(std::move(result));
        },
        Qt::QueuedConnection);
}

void LoginWindow::LoadCaptcha()
{
    // The session is held by shared_ptr inside the job, so it outlives this call even if the
    // context replaces its pointer.
    std::shared_ptr<PlatformSession> session = m_context.session;
    m_captchaJob.Start([this, session](std::stop_token stop, std::uint64_t generation) {
        Deliver(m_captchaJob, generation, session->LoadCaptcha(stop), [this](CaptchaResult result) {
            QPixmap picture;
            // A failed request and a picture that will not decode are handled the same way: the
            // picture is cleared, a click prompt is shown, and the message goes into the tooltip.
            if (result.ok && picture.loadFromData(QByteArray::fromStdString(result.picture))) {
                m_picture->setPixmap(
                    picture.scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            } else {
                m_picture->setPixmap({});
                m_picture->setText(QStringLiteral("点击刷新"));
                m_picture->setToolTip(QString::fromStdString(result.message));
            }
            // The signal is emitted whether the captcha succeeded or failed.
            emit captchaShown();
        });
    });
}

void LoginWindow::PasswordLogin()
{
    // This check matters for returnPressed on the captcha box, which still fires while the
    // disabled button would block a click.
    if (!m_login->isEnabled())
        return;
    SetBusy(true);
    std::shared_ptr<PlatformSession> session = m_context.session;
    // The account and captcha are trimmed, but the password is taken exactly as typed.
    const std::string account = m_account->text().trimmed().toStdString();
    const std::string password = m_password->text().toStdString();
    const std::string captcha = m_captcha->text().trimmed().toStdString();
    // The texts are copied into the job, so later edits to the boxes do not affect a running
    // login.
    m_loginJob.Start([=, this](std::stop_token stop, std::uint64_t generation) {
        Deliver(m_loginJob, generation, session->PasswordLogin(account, password, captcha, stop),
                [this](SessionResult) { SetBusy(false); });
    });
}

void LoginWindow::TakeBrowserLogin()
{
    if (!m_takeOver->isEnabled())
        return;
    SetBusy(true);
    std::shared_ptr<PlatformSession> session = m_context.session;
    m_loginJob.Start([this, session](std::stop_token stop, std::uint64_t generation) {
        // This reuses m_loginJob, so starting it replaces any password login still under way, and
        // vice versa.
        Deliver(m_loginJob, generation, session->TakeBrowserLogin(stop), [this](SessionResult) { SetBusy(false); });
    });
}

void LoginWindow::SetBusy(bool busy)
{
    // Both buttons are disabled together, so only one login path can be started at a time from the
    // window.
    m_login->setEnabled(!busy);
    m_takeOver->setEnabled(!busy);
    emit busyChanged(busy);
}

} // namespace shangque
