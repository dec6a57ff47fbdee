#pragma once
// The window "登录拼多多" (937×539, not modal, owned by the main window) with the two ways into the
// merchant backend: on the left the merchant site in an embedded browser, whose cookies are bridged to
// the process's cookie store ("获取权限并关闭" takes that login over); on the right account, password and
// picture captcha ("登录"). Opening it expires the merchant cookies of the store, loads a captcha, restores
// its boxes (the password from the system's secret store) and shows the merchant site; closing it saves
// the boxes. It deletes itself when closed. Open it through LoginLabels::OpenLoginWindow().
#include "jobs/Job.h"

#include <QWidget>

#include <cstdint>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWebEngineProfile;
class QWebEngineView;

namespace shangque {

struct AppContext;

class LoginWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPasswordKey = "编辑框2拼多多密码";

    LoginWindow(AppContext& context, QWidget* owner);
    ~LoginWindow() override;

    QLineEdit* accountBox() const { return m_account; }
    QLineEdit* passwordBox() const { return m_password; }
    QLineEdit* captchaBox() const { return m_captcha; }
    QLabel* captchaPicture() const { return m_picture; }
    QPushButton* loginButton() const { return m_login; }
    QPushButton* takeOverButton() const { return m_takeOver; }
    // The embedded browser; null until the window has been shown, and when the web engine is unavailable.
    QWebEngineView* browser() const { return m_browser; }
    QWebEngineProfile* profile() const { return m_profile; }

    // Saves the boxes once: account and captcha to the settings file, the password to the secret store
    // (removed from it only when the merchant cleared the box). Closing saves; so does the program's exit
    // with the window open.
    void SaveBoxes();

    // Fetches a new captcha picture (also on a click on the picture).
    void LoadCaptcha();
    void PasswordLogin();
    void TakeBrowserLogin();

signals:
    void captchaShown();
    void busyChanged(bool busy);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void OpenBrowser();
    void SetBusy(bool busy);
    // Hands a job's result to `done` on the UI thread, unless the window or the run is gone by then.
    template <typename Result, typename Done> void Deliver(Job& job, std::uint64_t generation, Result result, Done done);

    AppContext& m_context;
    QLineEdit* m_account;
    QLineEdit* m_password;
    QLineEdit* m_captcha;
    QLabel* m_picture;
    QPushButton* m_login;
    QPushButton* m_takeOver;
    QWidget* m_browserArea;
    QWebEngineProfile* m_profile = nullptr;
    QWebEngineView* m_browser = nullptr;
    bool m_opened = false;
    bool m_saved = false;
    bool m_passwordEdited = false; // the merchant typed in (or cleared) the password box
    Job m_captchaJob;
    Job m_loginJob;
};

} // namespace shangque
