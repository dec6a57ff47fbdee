/*
 * Edits the proxy address, user and password, and applies the saved proxy at startup. Address and
 * user live in the settings file through ProxySettings. The password lives in PasswordKeychain
 * under kPasswordKey and is read asynchronously, so both the dialog and ApplySaved fill it in only
 * when the reply arrives. Save checks the input, then writes the file, then the keychain, then the
 * process-wide ProxySettings.
 */
#include "frame/ProxyDialog.h"

#include "frame/AppContext.h"
#include "frame/NoticeBox.h"
#include "store/SettingsFile.h"
#include "web/PasswordKeychain.h"
#include "web/ProxySettings.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace shangque {

namespace {

std::filesystem::path SettingsPathOf(const AppContext& context)
{
    // An empty settingsPath means the default file; a set one goes through UTF-16, so non-ASCII
    // paths are kept.
    return context.settingsPath.isEmpty() ? SettingsFile::DefaultPath()
                                          : std::filesystem::path(context.settingsPath.toStdU16String());
}

} // namespace

ProxyDialog::ProxyDialog(AppContext& context, QWidget* owner) : QWidget(owner, Qt::Window), m_context(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("代理设置"));
    m_address = new QLineEdit(this);
    m_address->setPlaceholderText(QStringLiteral("127.0.0.1:8888（空白表示不用代理）"));
    m_user = new QLineEdit(this);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    // Records that the password was typed, so a late keychain reply does not overwrite it and Save
    // writes even an emptied field.
    connect(m_password, &QLineEdit::textEdited, this, [this] { m_passwordEdited = true; });
    m_save = new QPushButton(QStringLiteral("保存"), this);
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (Save())
            close();
    });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("代理地址："), m_address);
    form->addRow(QStringLiteral("用户名："), m_user);
    form->addRow(QStringLiteral("密码："), m_password);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_save, 0, Qt::AlignRight);
    resize(420, 160);

    const ProxyConfig current = ProxySettings::Get();
    m_address->setText(QString::fromStdString(current.address));
    m_user->setText(QString::fromStdString(current.user));
    // The QPointer covers a line edit that is gone when the reply comes; the reply only fills a
    // field that is still empty and untouched.
    QPointer<QLineEdit> password(m_password);
    PasswordKeychain().Read(QString::fromUtf8(kPasswordKey), this, [this, password](const QString& text) {
        if (password && password->text().isEmpty() && !m_passwordEdited)
            password->setText(text);
    });
}

void ProxyDialog::ApplySaved(AppContext& context, QObject* guard)
{
    SettingsFile file(SettingsPathOf(context));
    if (!file.Load())
        return;
    const ProxyConfig saved = ProxySettings::FromSettings(file);
    ProxySettings::Set(saved);
    // Without both an address and a user, no password is needed, so the keychain is not asked.
    if (saved.address.empty() || saved.user.empty())
        return;
    PasswordKeychain().Read(QString::fromUtf8(kPasswordKey), guard, [saved](const QString& password) {
        ProxyConfig config = ProxySettings::Get();
        if (config.address == saved.address && config.user == saved.user) { // not changed meanwhile
            config.password = password.toStdString();
            ProxySettings::Set(config);
        }
    });
}

bool ProxyDialog::Save()
{
    ProxyConfig config;
    config.address = m_address->text().trimmed().toStdString();
    config.user = m_user->text().trimmed().toStdString();
    config.password = m_password->text().toStdString();
    if (!config.address.empty() && !ProxySettings::IsValidAddress(config.address)) {
        ShowMessage(QString::fromUtf8(kBadAddressMessage));
        return false;
    }
    // With no address, the user and password are dropped as well, so the stored config means a
    // direct connection.
    if (config.address.empty())
        config = {};
    // A user name containing CR or LF is cleared entirely rather than trimmed.
    if (config.user.find_first_of("\r\n") != std::string::npos)
        config.user.clear();

    SettingsFile file(SettingsPathOf(m_context));
    if (!file.Load()) { // never written over: its other sections would be lost
        ShowMessage(QString::fromUtf8(kUnreadableSettingsMessage));
        return false;
    }
    ProxySettings::ToSettings(file, config);
    if (!file.Save()) {
        ShowMessage(QString::fromUtf8(kUnreadableSettingsMessage));
        return false;
    }
    // An empty password is written only after the field was edited, so clearing it overwrites the
    // stored one, while a field left empty and untouched keeps it.
    if (!config.password.empty() || m_passwordEdited)
        PasswordKeychain().Write(QString::fromUtf8(kPasswordKey), QString::fromStdString(config.password));
    // The running process switches to the new proxy only after the settings file was saved.
    ProxySettings::Set(config);
    ShowMessage(QString::fromUtf8(kSavedMessage));
    return true;
}

void ProxyDialog::ShowMessage(const QString& text)
{
    emit messageShown(text);
    NoticeBox(text);
}

} // namespace shangque
