#pragma once
// The window "操作记录": every write the promotion tools and the limit raiser made to the merchant
// backend, newest first (时间 店铺 操作 对象 原值 新值 结果), read from the data folder's journal.db.
// "刷新" reads it again, "复制" puts the list on the clipboard as tab-separated text, "导出表格" saves it.
// One window per program, opened from the promotion tab and the limit-raising window:
//
//   JournalWindow::Open(owner);   // creates it or raises the one there is; either way it reads the journal
#include <QWidget>

class QLabel;

namespace shangque {

class ReportList;

class JournalWindow : public QWidget {
    Q_OBJECT
public:
    explicit JournalWindow(QWidget* owner = nullptr);

    static JournalWindow* Open(QWidget* owner);
    static JournalWindow* Existing();

    ReportList* list() const { return m_list; }
    QLabel* statusLabel() const { return m_status; }
    // The list as tab-separated lines with the header first.
    QString ListText() const;

public slots:
    void Reload();
    void CopyAll();

private:
    ReportList* m_list;
    QLabel* m_status;
};

} // namespace shangque
