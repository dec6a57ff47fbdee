#pragma once
// The program's friendly notice: a message box with an OK button, the caption "友情提醒" unless another is
// given, owned by the first visible top-level window of the process (the active one when there is one).
// It does not block: the box opens window-modal, returns at once and deletes itself when closed.
// Called from a worker thread, it is shown by the UI thread a moment later (and returns nullptr).
//
//   NoticeBox("请先登录");
#include <QString>

class QMessageBox;
class QWidget;

namespace shangque {

QMessageBox* NoticeBox(const QString& text, const QString& caption = QStringLiteral("友情提醒"));

// The owner NoticeBox uses: the active window, else the first visible top-level window; nullptr when none.
QWidget* FirstVisibleWindow();

} // namespace shangque
