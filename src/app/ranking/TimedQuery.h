#pragma once
// The "定时查询" box of a rank page: ticking it checks the interval box (minutes) and, while the box stays
// ticked, runs the page's cycle at once and then again after every interval. The window stays
// responsive in between (a QTimer, no waiting loop). The interval is read again at each cycle; unticking
// ends the repeat when the current wait is over. The cycle is what the page's start button does, so a
// cycle that finds the previous lookup still running stops it (the engine decides) and the next one
// starts afresh. Each page gives its own minimum and messages:
//
//   auto* timed = new TimedQuery(checkBox, intervalBox, {3, "请填写时间。", "时间不要小于3分钟。"},
//                                [this] { StartRankLookup(); }, this);
//
// UI thread only.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QTimer;
class QWidget;

namespace shangque {

class TimedQuery : public QObject {
    Q_OBJECT
public:
    struct Rules {
        int minimumMinutes = 3;
        QString emptyMessage;    // the interval box is empty
        QString tooShortMessage; // the interval is below the minimum
    };
    using MessageSink = std::function<void(const QString& text)>;

    TimedQuery(QCheckBox* box, QLineEdit* intervalBox, Rules rules, std::function<void()> cycle,
               QObject* parent = nullptr);

    // Where refusals go; by default a message box.
    void SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }
    // How long one minute of the interval lasts (tests shorten it). Default 60000.
    void SetMillisecondsPerMinute(int milliseconds) { m_minuteMs = milliseconds; }

    // True while a wait between two cycles runs.
    bool IsWaiting() const;
    // The interval box's value as a whole number of minutes (its leading digits; 0 when there are none).
    static int MinutesOf(const QString& text);
    // The group "定时" of a rank page: the tick box, the interval box and "分钟" in one row.
    static QGroupBox* NewGroup(QCheckBox* box, QLineEdit* intervalBox, QWidget* parent);

private:
    void OnClicked(bool checked);
    void RunCycle();

    QPointer<QCheckBox> m_box;
    QPointer<QLineEdit> m_intervalBox;
    Rules m_rules;
    std::function<void()> m_cycle;
    MessageSink m_messageSink;
    QTimer* m_timer;
    int m_minuteMs = 60000;
};

} // namespace shangque
