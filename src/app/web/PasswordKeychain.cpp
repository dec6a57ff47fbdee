/*
 * Hides QtKeychain's read, write and delete jobs behind callbacks. A process-wide test store, when
 * set, replaces them completely. Every answer arrives asynchronously, through a queued call or a
 * job's finished signal, and a QPointer guard drops it if the context object was destroyed first.
 * Real writes and deletes are counted in g_pendingWrites, which AfterPendingWrites polls until the
 * count reaches zero or the time limit passes.
 */
#include "web/PasswordKeychain.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <memory>

#ifdef SHANGQUE_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace shangque {

namespace {
// This is read on every call, so swapping stores affects only calls made afterwards.
SecretStoreForTesting* g_testStore = nullptr;
// Only real keychain jobs change this count. With the test store, or without QtKeychain, it stays
// 0 and AfterPendingWrites runs `then` at once.
int g_pendingWrites = 0; // UI thread: writes and deletes the store has not answered yet
} // namespace

void SecretStoreForTesting::AnswerReads()
{
    // The reads are moved out before running, so a read that queues another held read does not
    // change the vector being iterated.
    auto reads = std::move(heldReads);
    heldReads.clear();
    for (auto& read : reads)
        read();
}

PasswordKeychain::PasswordKeychain(QString service) : m_service(std::move(service)) {}

void PasswordKeychain::SetStoreForTesting(SecretStoreForTesting* store) { g_testStore = store; }

void PasswordKeychain::AfterPendingWrites(QObject* context, std::function<void()> then, int limitMs)
{
    if (g_pendingWrites == 0) {
        then();
        return;
    }
    // The timer is a child of `context`, so if the context dies the poll dies with it and `then`
    // never runs. The timer ticks every 20 ms, which is about 150 polls for the default 3000 ms
    // limit.
    auto* poll = new QTimer(context);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, context, [poll, clock, then = std::move(then), limitMs] {
        if (g_pendingWrites > 0 && clock->elapsed() < limitMs)
            return;
        poll->stop();
        poll->deleteLater();
        then();
    });
    poll->start(20);
}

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
    // The readability flag is dropped, so a store that cannot be read and a missing entry both
    // reach `done` as empty text.
    ReadChecked(key, context, [done](bool, const QString& text) {
        if (done)
            done(text);
    });
}

void PasswordKeychain::ReadChecked(
    const QString& key, QObject* context, std::function<void(bool, const QString&)> done) const
{
    QPointer<QObject> guard(context);
    if (g_testStore) {
        auto answer = [guard, done, key] {
            // The store is checked again at answer time because a test may have removed it after
            // the read was queued.
            if (guard && done && g_testStore) {
                if (g_testStore->failReads) {
                    done(false, QString());
                    return;
                }
                const auto found = g_testStore->entries.find(key);
                done(true, found == g_testStore->entries.end() ? QString() : found->second);
            }
        };
        if (g_testStore->holdReads)
            g_testStore->heldReads.push_back(answer);
        else
            QMetaObject::invokeMethod(context, answer, Qt::QueuedConnection);
        return;
    }
#ifdef SHANGQUE_HAVE_KEYCHAIN
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(true);
    // With the insecure fallback off, the password never lands in a plain file when no secret
    // service exists.
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, [guard, done](QKeychain::Job* finished) {
        if (!guard || !done)
            return;
        const auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
        if (finished->error() == QKeychain::NoError)
            done(true, read->textData());
        else
            done(finished->error() == QKeychain::EntryNotFound, QString());
    });
    job->start();
#else
    // No secret store: answer "could not read" on the next turn of the event loop, like a real store would.
    QMetaObject::invokeMethod(
        context, [guard, done] {
            if (guard && done)
                done(false, QString());
        },
        Qt::QueuedConnection);
    (void)key;
#endif
}

void PasswordKeychain::Write(const QString& key, const QString& password, QObject* context,
                             std::function<void(bool)> done) const
{
    QPointer<QObject> guard(context);
    if (g_testStore) {
        const bool refused = g_testStore->refuseWrites;
        // A refused write changes neither the entries nor the counters.
        if (refused) {
        } else if (password.isEmpty()) {
            g_testStore->entries.erase(key);
            ++g_testStore->deletes;
        } else {
            g_testStore->entries[key] = password;
            ++g_testStore->writes;
        }
        // On the test path, `done` runs only when a context is given.
        if (done && context)
            QMetaObject::invokeMethod(
                context, [guard, done, refused] {
                    if (guard)
                        done(!refused);
                },
                Qt::QueuedConnection);
        return;
    }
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
    // The count goes up before start and comes down first thing in the finished handler, even when
    // the callback is then skipped, so the count stays balanced.
    ++g_pendingWrites;
    QObject::connect(job, &QKeychain::Job::finished, [guard, hasContext, done](QKeychain::Job* finished) {
        --g_pendingWrites;
        if (!done || (hasContext && !guard))
            return;
        // Deleting an entry that does not exist counts as success.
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
