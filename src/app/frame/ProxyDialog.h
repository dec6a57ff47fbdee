#pragma once
// The window "代理设置": the proxy every request of the program goes through (merchants use one against
// IP bans). Address "host:port" (or "socks5://host:port"), an optional user and password. Address and user
// go to section "proxy" of the settings file, the password to the system's secret store only; "保存"
// applies them to the running program at once. An empty address means no proxy.
//
//   auto* dialog = new ProxyDialog(context, mainWindow);   // deletes itself when closed
//   dialog->show();
//   ProxyDialog::ApplySaved(context, window);               // at start: the saved proxy with its password
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace shangque {

struct AppContext;

class ProxyDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPasswordKey = "代理密码";
    static constexpr const char* kBadAddressMessage = "代理地址格式应为 主机:端口，例如 127.0.0.1:8888 或 socks5://127.0.0.1:1080";
    static constexpr const char* kUnreadableSettingsMessage = "设置文件无法读取，代理设置没有保存。";
    static constexpr const char* kSavedMessage = "代理设置已保存，之后的查询都经过这个代理。";

    ProxyDialog(AppContext& context, QWidget* owner);

    // Reads the proxy of the settings file into the running program; its password follows from the secret
    // store when that answers (`context` guards the answer).
    static void ApplySaved(AppContext& context, QObject* guard);

    QLineEdit* addressBox() const { return m_address; }
    QLineEdit* userBox() const { return m_user; }
    QLineEdit* passwordBox() const { return m_password; }
    QPushButton* saveButton() const { return m_save; }

    // "保存": checks the address, writes the settings and the secret store, applies the proxy. False (with
    // a message) when the address is not one or the settings file could not be read.
    bool Save();

signals:
    void messageShown(const QString& text);

private:
    void ShowMessage(const QString& text);

    AppContext& m_context;
    QLineEdit* m_address;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QPushButton* m_save;
    bool m_passwordEdited = false;
};

} // namespace shangque
