/*
 * Shows the keywords the platform refused and those already promoted, in a read-only box inside a
 * separate top-level window, with a caller-given note and an OK button that closes the window; the
 * window deletes itself when it is closed.
 */
#include "backend/FailedKeywordsWindow.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace shangque {

FailedKeywordsWindow::FailedKeywordsWindow(
    const QStringList& unsuitable, const QStringList& promoted, const QString& note, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("添加失败的关键词"));
    setWindowTitle(QStringLiteral("添加失败的关键词"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(420, 380);
    m_text->setReadOnly(true);
    // Text joins its lines with "\r\n"; they become "\n" for the plain-text box.
    m_text->setPlainText(Text(unsuitable, promoted).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    auto* noteLabel = new QLabel(note, this);
    noteLabel->setObjectName(QStringLiteral("标签2添加失败的关键词2说明"));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addWidget(noteLabel);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

// Each heading is followed by its words; an empty list leaves a blank line, e.g. unsuitable {"a"}
// and promoted {} give heading 1, "a", heading 2 and an empty last line.
QString FailedKeywordsWindow::Text(const QStringList& unsuitable, const QStringList& promoted)
{
    QString text = QStringLiteral("----以下关键词提示不符合您的商品----\r\n");
    text += unsuitable.join(QStringLiteral("\r\n"));
    text += QStringLiteral("\r\n----以下关键词原来已经在推广----\r\n");
    text += promoted.join(QStringLiteral("\r\n"));
    return text;
}

} // namespace shangque
