#pragma once
// An edit box laid over one cell of a report list, so the merchant can change a cell's text where it
// stands (a keyword's bid before "提交出价"). A double click on a cell of the selected row opens the box
// over that cell with the cell's text; Enter or leaving the box writes the text back into the cell,
// Escape closes it without a change. Nothing else happens: the page decides what to send, and when.
//
//   auto* editor = new InPlaceCellEditor(list, list);
//   editor->SetEditableColumns({4});                 // only "出价(元)"; empty: every column
//   connect(editor, &InPlaceCellEditor::cellEdited, this, [](int row, int column) { ... });
#include <QObject>
#include <QSet>

class QLineEdit;

namespace shangque {

class ReportList;

class InPlaceCellEditor : public QObject {
    Q_OBJECT
public:
    InPlaceCellEditor(ReportList* list, QObject* parent = nullptr);

    void SetEditableColumns(const QSet<int>& columns) { m_columns = columns; }
    // Opens the box over a cell (what a double click does); false when the cell cannot be edited.
    bool Edit(int row, int column);
    // Writes the box's text into its cell and hides it; nothing when it is not open.
    void Commit();
    // Hides the box without a change.
    void Cancel();
    bool IsEditing() const;
    QLineEdit* editBox() const { return m_box; }

signals:
    void cellEdited(int row, int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ReportList* m_list;
    QLineEdit* m_box;
    QSet<int> m_columns;
    int m_row = -1;
    int m_column = -1;
};

} // namespace shangque
