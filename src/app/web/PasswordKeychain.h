#pragma once
// Keeps the merchant password of the login window in the system's secret store (QtKeychain) and
// nowhere else. Reads and writes are asynchronous; a read hands its text to a callback on the UI
// thread. When the program was built without QtKeychain, or no secret service answers, nothing is
// kept and the callback gets an empty text: the user simply types the password again.
//
//   PasswordKeychain keychain;
//   keychain.Read("编辑框2拼多多密码", this, [this](const QString& pw) { m_password->setText(pw); });
//   keychain.Write("编辑框2拼多多密码", m_password->text());   // empty text deletes the entry
#include <QObject>
#include <QString>

#include <functional>

namespace shangque {

class PasswordKeychain {
public:
    explicit PasswordKeychain(QString service = QStringLiteral("shangque"));

    // True when the program was built with a secret-store library (the store may still not answer).
    static bool Compiled();

    // Reads the entry `key`; `done` runs on the UI thread unless `context` is gone by then. Errors and a
    // missing entry give an empty text.
    void Read(const QString& key, QObject* context, std::function<void(const QString&)> done) const;

    // Stores `password` under `key`; an empty password removes the entry. Failures are silent.
    // `done` (optional) runs when the store has answered, with true when the entry was written.
    void Write(const QString& key, const QString& password, QObject* context = nullptr,
               std::function<void(bool)> done = {}) const;

private:
    QString m_service;
};

} // namespace shangque
