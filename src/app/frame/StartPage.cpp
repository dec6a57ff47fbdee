/*
 * Builds the start tab and wires its controls. The web-site button goes through OpenInShell, and
 * the proxy button opens a ProxyDialog over the top-level window. The alert button opens the
 * notification settings, and the resume box writes its state into the settings file on every
 * toggle. StartAnnouncement runs LoadAnnouncement on the page's Job and queues the text back to
 * the page's thread, where it is applied only if that run is still current. The statistics web
 * view exists only when the statistics host is set.
 */
#include "frame/StartPage.h"

#include "frame/AppContext.h"
#include "frame/AppSettingsFile.h"
#include "frame/ProxyDialog.h"
#include "frame/ShellOpen.h"
#include "monitor/MonitorResume.h"
#include "notify/NotifySettingsWindow.h"
#include "web/Announcement.h"
#include "web/Hosts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace shangque {

StartPage::StartPage(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    auto* group = new QGroupBox(QStringLiteral("公告"), this);
    m_announcement = new QPlainTextEdit(group);
    m_announcement->setObjectName(QStringLiteral("编辑框3公告"));
    m_announcement->setReadOnly(true);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_announcement);

    m_webSite = new QPushButton(QStringLiteral("拼多多网页版"), this);
    m_webSite->setObjectName(QStringLiteral("按钮3拼多多网页版"));
    // OpenInShell accepts only an http or https URL with a host, so a host value that is not such
    // a URL opens nothing.
    connect(m_webSite, &QPushButton::clicked, this, [] { OpenInShell(QString::fromStdString(Hosts::Get("consumer_web"))); });

    m_proxyButton = new QPushButton(QStringLiteral("代理设置"), this);
    connect(m_proxyButton, &QPushButton::clicked, this, [this] {
        // The dialog gets the top-level window as owner rather than this page, and it deletes
        // itself when closed, so each click creates a fresh one.
        auto* dialog = new ProxyDialog(m_context, window());
        dialog->show();
    });
    m_notifySettings = new QPushButton(QStringLiteral("提醒设置"), this);
    connect(m_notifySettings, &QPushButton::clicked, this, [this] { NotifySettingsWindow::Open(m_context); });

    m_resume = new QCheckBox(QString::fromUtf8(MonitorResume::kCaption), this);
    m_resume->setObjectName(QString::fromUtf8(MonitorResume::kKey));
    // The box is checked before the toggled connection exists, so this initial state is not
    // written back to the file.
    m_resume->setChecked(ResumeMonitoring(m_context));
    connect(m_resume, &QCheckBox::toggled, this, [this](bool on) {
        SettingsFile file = AppSettingsFile(m_context);
        // Each toggle reloads the file so that the other keys and sections are kept. If the file
        // cannot be loaded, the change is not stored.
        if (file.Load()) {
            MonitorResume::SetEnabled(file, on);
            file.Save();
        }
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_webSite, 0, Qt::AlignBottom);
    buttons->addWidget(m_proxyButton, 0, Qt::AlignBottom);
    buttons->addWidget(m_notifySettings, 0, Qt::AlignBottom);
    buttons->addWidget(m_resume, 0, Qt::AlignBottom);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);

    // The web engine is started only when there is a page to load: it is heavy, and an empty host means
    // "do not contact".
    const std::string statistics = Hosts::Get("statistics");
    if (!statistics.empty()) {
        m_statistics = new QWebEngineView(this);
        m_statistics->setObjectName(QStringLiteral("互联网浏览器1统计人数"));
        m_statistics->setFixedSize(56, 40);
        m_statistics->setContextMenuPolicy(Qt::NoContextMenu);
        m_statistics->load(QUrl(QString::fromStdString(statistics + "/shque/shque.html")));
        buttons->addWidget(m_statistics, 0, Qt::AlignBottom | Qt::AlignRight); // the lower right corner
    }
}

bool StartPage::ResumeMonitoring(const AppContext& context)
{
    // The settings file is loaded anew on every call, so the result reflects the last saved
    // toggle.
    return MonitorResume::Enabled(LoadAppSettings(context));
}

void StartPage::StartAnnouncement()
{
    // The box is emptied first, so a skipped or failed fetch leaves it empty.
    SetAnnouncement({});
    // When the context turns announcements off or no announcement host is set, no fetch starts and
    // announcementFinished is not emitted.
    if (!m_context.loadAnnouncement || Hosts::Get("announcement").empty())
        return;
    // The worker gets a stop token for LoadAnnouncement and the run's generation, which it later
    // checks with IsCurrent.
    m_job.Start([this](std::stop_token stop, std::uint64_t generation) {
        std::string text = LoadAnnouncement(stop);
        // The text is moved into a lambda queued to the page's thread, because the box may only be
        // changed there.
        QMetaObject::invokeMethod(
            this,
            [this, generation, text = std::move(text)] {
                // A result from a run that is no longer current is dropped, so an older fetch
                // cannot overwrite a newer one.
                if (!m_job.IsCurrent(generation))
                    return;
                SetAnnouncement(QString::fromStdString(text));
                // An empty text counts as failure: ok is false and the box stays empty.
                emit announcementFinished(!text.empty());
            },
            Qt::QueuedConnection);
    });
}

void StartPage::SetAnnouncement(const QString& text)
{
    m_announcement->setPlainText(text);
}

} // namespace shangque
