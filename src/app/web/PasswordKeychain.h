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
#include <map>
#include <vector>

namespace shangque {

// An in-memory store that stands in for the system's secret store (tests). Reads are answered on the next
// turn of the event loop, or only when the test calls AnswerReads() while holdReads is set.
struct SecretStoreForTesting {
    std::map<QString, QString> entries;
    int writes = 0;
    int deletes = 0;
    bool holdReads = false;
    bool refuseWrites = false; // writes and deletes are answered "not done" and change nothing
    bool failReads = false; // reads are answered with an error
    std::vector<std::function<void()>> heldReads;

    void AnswerReads();
};

class PasswordKeychain {
public:
    explicit PasswordKeychain(QString service = QStringLiteral("shangque"));

    // True when the program was built with a secret-store library (the store may still not answer).
    static bool Compiled();

    // Reads the entry `key`; `done` runs on the UI thread unless `context` is gone by then. Errors and a
    // missing entry give an empty text.
    void Read(const QString& key, QObject* context, std::function<void(const QString&)> done) const;

    // Reads the entry `key` and says whether the store answered: `done(true, text)` for an entry or a
    // missing one (empty text), `done(false, "")` when the store could not be read (no secret service,
    // locked, refused) — a caller must then not take the empty text for "nothing kept".
    void ReadChecked(const QString& key, QObject* context, std::function<void(bool, const QString&)> done) const;

    // Stores `password` under `key`; an empty password removes the entry. Failures are silent.
    // `done` (optional) runs when the store has answered, with true when the entry was written.
    void Write(const QString& key, const QString& password, QObject* context = nullptr,
               std::function<void(bool)> done = {}) const;

    // Runs `then` once every write and delete started so far has been answered by the store (at once when
    // none is under way), or after `limitMs` at the latest; never waits on the calling thread. Used before
    // the program quits, so a password written at exit is not lost with the event loop.
    static void AfterPendingWrites(QObject* context, std::function<void()> then, int limitMs = 3000);

    // Replaces the secret store with `store` (nullptr: the real one again).
    static void SetStoreForTesting(SecretStoreForTesting* store);

private:
    QString m_service;
};

} // namespace shangque
