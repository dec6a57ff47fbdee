#pragma once
// A report-style result list: captions, rows of texts, optional check box per row, a header click that
// sorts the way the page fixes (kind and direction, the same every click), and a context menu that the
// page fills with its own actions (plus the ready-made "导出表格" and copy-one-cell actions).
//
//   auto* list = new ReportList(this);
//   list->setObjectName("超级列表框2店铺数据");
//   list->SetColumns({"日期", "访客数"}, {120, 80});
//   list->SetSortRule(SortKind::Number, false);        // every column, descending
//   list->AddCopyAction("复制id", 0);
//   list->AddExportAction();
//   list->AppendRows(batch);                            // from the page's queued engine events
//
// Rows and columns count from 0. Only the UI thread may call it.
#include "widgets/ReportListModel.h"

#include <QTreeView>
#include <functional>
#include <map>

class QMenu;
class QAction;

namespace shangque {

class ReportList : public QTreeView {
    Q_OBJECT
public:
    explicit ReportList(QWidget* parent = nullptr);

    ReportListModel* listModel() const { return m_model; }

    void SetColumns(const QStringList& captions, const QList<int>& widths = {});
    // The column that takes the room the others leave (and gives it up first when the window is narrow),
    // instead of the last one, so that the columns after it stay in view.
    void SetStretchColumn(int column);
    void SetCheckable(bool checkable) { m_model->SetCheckable(checkable); }
    void SetCapacity(int maxRows) { m_model->SetCapacity(maxRows); }

    int AppendRows(const std::vector<std::vector<QString>>& rows) { return m_model->AppendRows(rows); }
    int AppendRow(const std::vector<QString>& row) { return m_model->AppendRows({row}); }
    bool SetCell(int row, int column, const QString& text) { return m_model->SetCell(row, column, text); }
    QString Cell(int row, int column) const { return m_model->Cell(row, column); }
    int RowCount() const { return m_model->rowCount(); }
    void Clear() { m_model->Clear(); }
    bool IsChecked(int row) const { return m_model->IsChecked(row); }
    void SetChecked(int row, bool checked) { m_model->SetChecked(row, checked); }
    QList<int> CheckedRows() const;

    // The row of the current item, -1 when none.
    int CurrentRow() const;
    QList<int> SelectedRows() const;

    // How a click on a column header sorts. column -1: the rule for every column without one of its own.
    // Without any rule a header click does nothing.
    void SetSortRule(SortKind kind, bool ascending, bool caseSensitive = true, int column = -1);
    // What a header click on `column` does (also callable by the page).
    void SortByColumn(int column);

    // The context menu; pages add their actions to it. It opens on a right click.
    QMenu* contextMenu() const { return m_menu; }
    QAction* AddAction(const QString& caption);
    // "复制id" and the like: puts the current row's text of `column` on the clipboard.
    QAction* AddCopyAction(const QString& caption, int column);
    // "导出表格": file dialog, then ExportChosen(chosen name).
    QAction* AddExportAction(const QString& caption = QStringLiteral("导出表格"));

    // The file an export writes: the chosen name, with ".xls" added unless it already ends so.
    static QString ExportTarget(const QString& chosenName);
    // Writes the list with its header to ExportTarget(chosenName). Shows no message.
    bool ExportTo(const QString& chosenName) const;
    // ExportTo, then says how it went ("导出成功" with the file, or "导出失败：" with it).
    bool ExportChosen(const QString& chosenName);
    // Where that message goes; by default a NoticeBox.
    void SetMessageSink(std::function<void(const QString& text)> sink) { m_messageSink = std::move(sink); }
    ListTable ToListTable() const { return m_model->ToListTable(); }

signals:
    void sorted(int column);

private:
    std::function<void(const QString& text)> m_messageSink;

    struct SortRule {
        SortKind kind = SortKind::Text;
        bool ascending = true;
        bool caseSensitive = true;
    };

    void ExportWithDialog();

    ReportListModel* m_model;
    QMenu* m_menu;
    std::map<int, SortRule> m_sortRules;
};

} // namespace shangque
