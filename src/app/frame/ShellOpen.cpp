/*
 * Decides which targets may be handed to the desktop, then hands them over. TrustFileForShell
 * records file paths in a process-wide set. ShellTargetAllowed accepts an http or https URL with a
 * host, or an existing file whose canonical path is in that set. OpenInShell passes the accepted
 * URL to the opener from SetShellOpener, or to QDesktopServices when none is set. One mutex guards
 * both the set and the opener.
 */
#include "frame/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

namespace shangque {

namespace {

QMutex g_mutex;
QSet<QString> g_trustedFiles;
std::function<bool(const QUrl&)> g_opener;

QString CanonicalFile(const QString& path)
{
    QFileInfo info(path);
    return info.exists() && info.isFile() ? info.canonicalFilePath() : QString();
}

} // namespace

void TrustFileForShell(const QString& path)
{
    QFileInfo info(path);
    QMutexLocker lock(&g_mutex);
    // A file that does not exist yet is recorded by its absolute path. Since lookups compare
    // canonical paths, such an entry matches only where the two paths agree, meaning no symbolic
    // links and no "..".
    g_trustedFiles.insert(info.exists() ? info.canonicalFilePath() : info.absoluteFilePath());
}

bool ShellTargetAllowed(const QString& urlOrPath, QUrl* url)
{
    const QString target = urlOrPath.trimmed();
    if (target.isEmpty())
        return false;
    // With StrictMode, malformed input is rejected instead of repaired. A malformed http target
    // therefore falls through to the file checks.
    const QUrl parsed(target, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
        if (parsed.host().isEmpty())
            return false;
        if (url)
            *url = parsed;
        return true;
    }
    QString path;
    // A Windows path such as "C:/out/a.csv" parses with scheme "c", yet it is absolute, so it is
    // still taken as a path.
    if (scheme == QLatin1String("file"))
        path = parsed.toLocalFile();
    else if (scheme.isEmpty() || QFileInfo(target).isAbsolute())
        path = target;
    else
        return false; // mailto:, javascript:, custom handlers ...
    const QString canonical = CanonicalFile(path);
    if (canonical.isEmpty())
        return false;
    {
        QMutexLocker lock(&g_mutex);
        if (!g_trustedFiles.contains(canonical))
            return false;
    }
    if (url)
        *url = QUrl::fromLocalFile(canonical);
    return true;
}

bool OpenInShell(const QString& urlOrPath)
{
    QUrl url;
    if (!ShellTargetAllowed(urlOrPath, &url))
        return false;
    std::function<bool(const QUrl&)> opener;
    {
        QMutexLocker lock(&g_mutex);
        // The opener is copied under the lock and called outside it, so neither a slow handler nor
        // an opener that calls SetShellOpener holds the mutex.
        opener = g_opener;
    }
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

void SetShellOpener(std::function<bool(const QUrl&)> opener)
{
    QMutexLocker lock(&g_mutex);
    g_opener = std::move(opener);
}

} // namespace shangque
