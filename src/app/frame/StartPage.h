#pragma once
// The last tab page, selected at start: the announcement box "公告" (read-only `编辑框3公告`), the button
// "拼多多网页版" that opens the platform's consumer web site, the button "提醒设置" that opens the alert
// settings, and, only when the statistics host is set,
// the small web view `互联网浏览器1统计人数` (56x40, lower right) that loads the maker's page once per start.
// The announcement is fetched on a worker (a Job, stopped and joined when the page goes away) when the
// announcement host is set; a failure leaves the box empty.
// The check box "启动时继续上次的监控" (`选择框3启动时继续上次的监控`, on by default) is kept in the settings
// file as soon as it changes; the watchers read it at start through ResumeMonitoring.
#include "jobs/Job.h"

#include <QWidget>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QWebEngineView;

namespace shangque {

struct AppContext;

class StartPage : public QWidget {
    Q_OBJECT
public:
    explicit StartPage(AppContext& context, QWidget* parent = nullptr);

    // Empties the box and starts the announcement fetch (no fetch when the announcement host is empty);
    // announcementFinished follows when a fetch ends.
    void StartAnnouncement();
    // Puts the announcement text into the box (the whole content).
    void SetAnnouncement(const QString& text);

    QPlainTextEdit* announcementBox() const { return m_announcement; }
    QPushButton* webSiteButton() const { return m_webSite; }
    // "代理设置": opens the proxy window.
    QPushButton* proxyButton() const { return m_proxyButton; }
    QPushButton* notifySettingsButton() const { return m_notifySettings; }
    QCheckBox* resumeBox() const { return m_resume; }
    // Whether the watchers that ran at exit start again now (the option as the settings file keeps it).
    static bool ResumeMonitoring(const AppContext& context);
    // nullptr when the statistics host is empty.
    QWebEngineView* statisticsView() const { return m_statistics; }

signals:
    void announcementFinished(bool ok);

private:
    AppContext& m_context;
    QPlainTextEdit* m_announcement;
    QPushButton* m_webSite;
    QPushButton* m_proxyButton;
    QPushButton* m_notifySettings;
    QCheckBox* m_resume;
    QWebEngineView* m_statistics = nullptr;
    Job m_job; // last member: stopped and joined first when the page is destroyed
};

} // namespace shangque
