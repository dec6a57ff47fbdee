#pragma once
// The window "添加失败的关键词": after keywords were added, the words the platform called unsuitable and the
// words that were promoted already, in a read-only box. It does not block the main window.
//
//   auto* window = new FailedKeywordsWindow(unsuitable, promoted, mainWindow);
//   window->show();                       // deletes itself when closed
#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

namespace shangque {

class FailedKeywordsWindow : public QWidget {
    Q_OBJECT
public:
    FailedKeywordsWindow(const QStringList& unsuitable, const QStringList& promoted, QWidget* parent = nullptr);

    // The box's text: both headings with their words, one per line.
    static QString Text(const QStringList& unsuitable, const QStringList& promoted);
    QPlainTextEdit* textBox() const { return m_text; }

private:
    QPlainTextEdit* m_text;
};

} // namespace shangque
