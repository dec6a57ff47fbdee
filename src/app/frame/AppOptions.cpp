/*
 * Handles the command line and the host configuration. Parse fills an AppOptions from the
 * arguments and rejects any value it cannot use with a one-line error. Apply then sets the data
 * folder and reads the hosts from the settings file. It applies the --host overrides last, so a
 * command-line host wins over the file for this run.
 */
#include "frame/AppOptions.h"

#include "store/DataFolder.h"
#include "store/SettingsFile.h"
#include "web/Hosts.h"
#include "web/HostsSettings.h"

#include <QCommandLineParser>

namespace shangque {

bool AppOptions::Parse(const QStringList& args, AppOptions& options, QString& error)
{
    // Each parse starts from defaults, so values from an earlier call never carry over.
    options = AppOptions{};
    QCommandLineParser parser;
    // This lets a single dash work too: "-data-dir DIR" is read like "--data-dir DIR".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Keep every data file in DIR."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Use URL for host KEY in this run."),
                                  QStringLiteral("KEY=URL"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save a picture of the main window to FILE and exit."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption startupTime(
        QStringLiteral("startup-time"), QStringLiteral("Print when the main window was first painted and exit."));
    parser.addOptions({ dataDir, host, screenshot, startupTime });
    if (!parser.parse(args)) {
        error = parser.errorText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first());
        return false;
    }
    options.dataDir = parser.value(dataDir);
    // "--data-dir=" with nothing after it is set but empty and is refused.
    if (parser.isSet(dataDir) && options.dataDir.isEmpty()) {
        error = QStringLiteral("option --data-dir needs a folder");
        return false;
    }
    options.screenshot = parser.value(screenshot);
    options.startupTime = parser.isSet(startupTime);
    for (const QString& value : parser.values(host)) {
        const qsizetype eq = value.indexOf(QLatin1Char('='));
        // A value without '=' (-1) or with an empty key (0) is refused; "a=b=c" splits at the
        // first '=' into key "a" and URL "b=c".
        if (eq <= 0) {
            error = QStringLiteral("option --host needs KEY=URL, got '%1'").arg(value);
            return false;
        }
        const QString key = value.left(eq);
        const QString url = value.mid(eq + 1);
        if (!Hosts::IsKnownKey(key.toStdString())) {
            QStringList keys;
            for (const auto& known : Hosts::Keys())
                keys.append(QString::fromStdString(known));
            error = QStringLiteral("unknown host key '%1' (known keys: %2)").arg(key, keys.join(QStringLiteral(", ")));
            return false;
        }
        if (!Hosts::IsValidBaseUrl(url.toStdString())) {
            error = QStringLiteral("host %1: '%2' is not an http or https URL").arg(key, url);
            return false;
        }
        // --host may repeat; entries keep their order, so a later one for the same key overrides
        // an earlier one when applied.
        options.hosts.emplace_back(key, url);
    }
    return true;
}

void LoadHostsFromSettings(const QString& settingsPath)
{
    SettingsFile file(settingsPath.isEmpty() ? SettingsFile::DefaultPath()
                                             : std::filesystem::path(settingsPath.toStdU16String()));
    if (!file.Load())
        return; // unreadable: the defaults stay, and the file is not touched
    if (LoadHosts(file))
        file.Save(); // the first start lists every host with its default, for the user to change
}

void AppOptions::Apply() const
{
    if (!dataDir.isEmpty())
        DataFolder::Set(std::filesystem::path(dataDir.toStdU16String()));
    LoadHostsFromSettings();
    // The overrides come after the settings file is read, so the command line takes precedence.
    for (const auto& [key, url] : hosts)
        Hosts::Override(key.toStdString(), url.toStdString());
}

} // namespace shangque
