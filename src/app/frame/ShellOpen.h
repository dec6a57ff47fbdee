#pragma once
// Opens a web page or a file with the desktop's default handler, but only what the program can vouch for:
// an http or https URL with a host, or a local file that the program wrote itself and announced with
// TrustFileForShell. Everything else (other schemes, foreign files, programs) is refused.
//
//   OpenInShell(hosts.Url("consumer_web"));        // a page the program built
//   TrustFileForShell(exportPath); OpenInShell(exportPath);
#include <QString>
#include <QUrl>
#include <functional>

namespace shangque {

// True when the handler was started. False (nothing opened) for a refused or empty target.
bool OpenInShell(const QString& urlOrPath);

// Whether OpenInShell would open the target; the URL it would hand over in `url`.
bool ShellTargetAllowed(const QString& urlOrPath, QUrl* url = nullptr);

// Marks a file the program has just written as safe to open.
void TrustFileForShell(const QString& path);

// Replaces the desktop handler (tests record the URL instead of starting a browser). Empty: the default.
void SetShellOpener(std::function<bool(const QUrl&)> opener);

} // namespace shangque
