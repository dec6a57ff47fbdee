/*
 * Repeats a page action on a timer driven by a tick box and an interval box. A click that ticks
 * the box checks the interval text; on a refusal it unticks the box and reports the message,
 * otherwise it runs the cycle at once. Each cycle re-arms a single-shot QTimer whose timeout runs
 * the next cycle. The box's ticked state is the only stop signal: a pending timeout that finds the
 * box unticked or gone does nothing and does not re-arm.
 */
#include "ranking/TimedQuery.h"

#include "frame/NoticeBox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

namespace shangque {

TimedQuery::TimedQuery(QCheckBox* box, QLineEdit* intervalBox, Rules rules, std::function<void()> cycle,
                       QObject* parent)
    : QObject(parent), m_box(box), m_intervalBox(intervalBox), m_rules(std::move(rules)), m_cycle(std::move(cycle)),
      m_timer(new QTimer(this))
{
    // Single-shot, so each cycle re-arms it with the interval read at that moment rather than
    // keeping a fixed period.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &TimedQuery::RunCycle);
    connect(box, &QCheckBox::clicked, this, &TimedQuery::OnClicked);
}

bool TimedQuery::IsWaiting() const { return m_timer->isActive(); }

int TimedQuery::MinutesOf(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype digits = 0;
    // At most nine ASCII digits are read, so toInt cannot overflow int, and digits from other
    // scripts that isDigit accepts are not counted. " 15分" gives 15, "abc" gives 0, and
    // "1234567890" gives 123456789.
    while (digits < trimmed.size() && digits < 9 && trimmed.at(digits).isDigit() && trimmed.at(digits).unicode() < 128)
        ++digits;
    return digits == 0 ? 0 : trimmed.left(digits).toInt();
}

QGroupBox* TimedQuery::NewGroup(QCheckBox* box, QLineEdit* intervalBox, QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral("定时"), parent);
    auto* row = new QHBoxLayout(group);
    row->addWidget(box);
    row->addWidget(intervalBox);
    row->addWidget(new QLabel(QStringLiteral("分钟"), group));
    row->addStretch();
    return group;
}

void TimedQuery::OnClicked(bool checked)
{
    if (!checked) // the repeat ends when the current wait is over
        return;
    // A destroyed interval box reads as empty text and is refused with the empty-interval message.
    const QString text = m_intervalBox ? m_intervalBox->text() : QString();
    QString refusal;
    if (text.isEmpty())
        refusal = m_rules.emptyMessage;
    else if (MinutesOf(text) < m_rules.minimumMinutes)
        refusal = m_rules.tooShortMessage;
    if (!refusal.isEmpty()) {
        m_box->setChecked(false);
        if (m_messageSink)
            m_messageSink(refusal);
        else
            NoticeBox(refusal, QGuiApplication::applicationDisplayName());
        return;
    }
    // Without the stop, the earlier timeout would still fire and run a second, overlapping repeat.
    m_timer->stop(); // ticked again during a wait: one repeat only, starting now
    RunCycle();
}

void TimedQuery::RunCycle()
{
    if (!m_box || !m_box->isChecked())
        return;
    if (m_cycle)
        m_cycle();
    // a value changed to nothing or too little since the box was ticked counts as the minimum
    const int minutes = std::max(MinutesOf(m_intervalBox ? m_intervalBox->text() : QString()), m_rules.minimumMinutes);
    // The product is computed in long long and clamped because QTimer takes int milliseconds. For
    // example, 3 minutes × 60000 gives 180000 ms, while 123456789 minutes would overflow int.
    m_timer->start(static_cast<int>(std::min<long long>(static_cast<long long>(minutes) * m_minuteMs, INT32_MAX)));
}

} // namespace shangque
