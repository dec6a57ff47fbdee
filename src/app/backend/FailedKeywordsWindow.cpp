#include "backend/FailedKeywordsWindow.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace shangque {

FailedKeywordsWindow::FailedKeywordsWindow(const QStringList& unsuitable, const QStringList& promoted, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("添加失败的关键词"));
    setWindowTitle(QStringLiteral("添加失败的关键词"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(420, 380);
    m_text->setReadOnly(true);
    m_text->setPlainText(Text(unsuitable, promoted).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    auto* note = new QLabel(QStringLiteral("以上是添加失败的关键词，符合的已提交成功"), this);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addWidget(note);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

QString FailedKeywordsWindow::Text(const QStringList& unsuitable, const QStringList& promoted)
{
    QString text = QStringLiteral("----以下关键词提示不符合您的商品----\r\n");
    text += unsuitable.join(QStringLiteral("\r\n"));
    text += QStringLiteral("\r\n----以下关键词原来已经在推广----\r\n");
    text += promoted.join(QStringLiteral("\r\n"));
    return text;
}

} // namespace shangque
