#pragma once
// Keeps a paste from an empty clipboard away from the multi-line text boxes. Qt 6.4's text boxes
// (QPlainTextEdit, QTextEdit) crash the program when Ctrl+V, Shift+Insert or a middle click pastes while
// nothing at all is on the clipboard (after a fresh login, or when the program that copied has ended).
// Installed once on the application, it swallows exactly those pastes; any paste with content goes
// through untouched.
//
//   app.installEventFilter(new EmptyPasteGuard(&app));
#include <QObject>

namespace shangque {

class EmptyPasteGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace shangque
