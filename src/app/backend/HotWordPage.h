#pragma once
// Tab page "数据化选词" of the main window: a logged-in merchant picks a goods category in up to three
// levels (each box loads its list from the merchant backend when it opens, off the UI thread), optionally
// types attribute words (one per line) and the period, and "查询" appends the category's hot words with
// their popularity, goods count and quality index to the list (HotWordFinder on a Job). The list sorts
// by a header click (numbers from large to small) and has the menu "复制词", "导出表格", "清空".
// Created by MainWindow with the process-wide AppContext.
#include "jobs/JobGeneration.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace shangque {

struct AppContext;
class CategoryComboBox;
class Job;
class LoginStrip;
class ReportList;

class HotWordPage : public QWidget {
    Q_OBJECT
public:
    using MessageSink = std::function<void(const QString& text)>;

    explicit HotWordPage(AppContext& context, QWidget* parent = nullptr);
    ~HotWordPage() override;

    // The login button and login-state label of the page (the label reads "未登录" until a login).
    LoginStrip* loginStrip() const { return m_loginStrip; }
    CategoryComboBox* levelBox(int level) const { return m_levels[level - 1]; }
    QPlainTextEdit* wordsBox() const { return m_words; }
    QRadioButton* weekButton() const { return m_week; }
    QRadioButton* yesterdayButton() const { return m_yesterday; }
    QPushButton* queryButton() const { return m_queryButton; }
    ReportList* list() const { return m_list; }
    // Under the list: why the last query or category load failed, in red ("" after a good one).
    QLabel* statusLine() const { return m_status; }
    bool QueryRunning() const;

    // Where the page's messages go; by default message boxes.
    void SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }

public slots:
    // The query button.
    void StartQuery();
    // The list menu's items.
    void CopyWord();
    void ClearList();

private:
    class Relay;

    void BuildControls();
    void LoadLevel(int level);
    void Flush(std::uint64_t generation);
    void ShowMessage(const QString& text);

    AppContext& m_context;
    LoginStrip* m_loginStrip;
    CategoryComboBox* m_levels[3] {};
    QPlainTextEdit* m_words = nullptr;
    QRadioButton* m_week = nullptr;
    QRadioButton* m_yesterday = nullptr;
    QPushButton* m_queryButton = nullptr;
    ReportList* m_list = nullptr;
    QLabel* m_status = nullptr;
    MessageSink m_messageSink;
    JobGeneration m_generation;
    std::shared_ptr<Relay> m_relay;
    std::unique_ptr<Job> m_job;
    std::uint64_t m_levelLoads[3] {}; // the latest load of each box, so an older answer cannot overwrite it
};

} // namespace shangque
