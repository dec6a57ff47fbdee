#pragma once
// The window "添加失败的关键词": after keywords were added, the words the platform called unsuitable and the
// words that were promoted already, in a read-only box. It does not block the main window.
//
//   auto* window = new FailedKeywordsWindow(unsuitable, promoted, FailedKeywordsWindow::kSubmittedNote, mainWindow);
//   window->show();                       // deletes itself when closed
#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

namespace shangque {

class FailedKeywordsWindow : public QWidget {
    Q_OBJECT
public:
    // The note under the box says how the words that passed fared.
    static constexpr const char* kSubmittedNote = "以上是添加失败的关键词，符合的已提交成功";
    static constexpr const char* kNotSubmittedNote = "以上是添加失败的关键词，符合的词未提交成功";
    static constexpr const char* kNothingPassedNote = "以上是添加失败的关键词";

    FailedKeywordsWindow(
        const QStringList& unsuitable, const QStringList& promoted, const QString& note, QWidget* parent = nullptr);

    // The box's text: both headings with their words, one per line.
    static QString Text(const QStringList& unsuitable, const QStringList& promoted);
    QPlainTextEdit* textBox() const { return m_text; }

private:
    QPlainTextEdit* m_text;
};

} // namespace shangque
