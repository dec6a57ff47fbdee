#include "web/PasswordKeychain.h"

#include <QMetaObject>
#include <QPointer>

#ifdef SHANGQUE_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace shangque {

PasswordKeychain::PasswordKeychain(QString service) : m_service(std::move(service)) {}

bool PasswordKeychain::Compiled()
{
#ifdef SHANGQUE_HAVE_KEYCHAIN
    return true;
#else
    return false;
#endif
}

void PasswordKeychain::Read(const QString& key, QObject* context, std::function<void(const QString&)> done) const
{
    QPointer<QObject> guard(context);
#ifdef SHANGQUE_HAVE_KEYCHAIN
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, [guard, done](QKeychain::Job* finished) {
        if (!guard || !done)
            return;
        const auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
        done(finished->error() == QKeychain::NoError ? read->textData() : QString());
    });
    job->start();
#else
    // No secret store: answer "nothing kept" on the next turn of the event loop, like a real store would.
    QMetaObject::invokeMethod(
        context, [guard, done] {
            if (guard && done)
                done(QString());
        },
        Qt::QueuedConnection);
    (void)key;
#endif
}

void PasswordKeychain::Write(const QString& key, const QString& password, QObject* context,
                             std::function<void(bool)> done) const
{
    QPointer<QObject> guard(context);
#ifdef SHANGQUE_HAVE_KEYCHAIN
    QKeychain::Job* job = nullptr;
    if (password.isEmpty()) {
        job = new QKeychain::DeletePasswordJob(m_service);
    } else {
        auto* write = new QKeychain::WritePasswordJob(m_service);
        write->setTextData(password);
        job = write;
    }
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    const bool hasContext = context != nullptr;
    QObject::connect(job, &QKeychain::Job::finished, [guard, hasContext, done](QKeychain::Job* finished) {
        if (!done || (hasContext && !guard))
            return;
        const bool ok = finished->error() == QKeychain::NoError || finished->error() == QKeychain::EntryNotFound;
        done(ok);
    });
    job->start();
#else
    (void)key;
    (void)password;
    if (done && context) {
        QMetaObject::invokeMethod(
            context, [guard, done] {
                if (guard)
                    done(false);
            },
            Qt::QueuedConnection);
    }
#endif
}

} // namespace shangque
