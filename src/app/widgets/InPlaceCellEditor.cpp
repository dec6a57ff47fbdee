/*
 * Lays a hidden QLineEdit on the list's viewport and filters events on both the box and the
 * viewport. A double click opens the box over a cell of the current row, and Escape in the box
 * cancels. m_row and m_column hold the open cell, -1 when closed, and every closing path clears
 * them before hiding the box. A reset, a row removal or a sort cancels an open edit, so text never
 * lands in a row that has moved.
 */
#include "widgets/InPlaceCellEditor.h"

#include "widgets/ReportList.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace shangque {

InPlaceCellEditor::InPlaceCellEditor(ReportList* list, QObject* parent)
    : QObject(parent)
    , m_list(list)
    , m_box(new QLineEdit(list->viewport()))
{
    m_box->setObjectName(QStringLiteral("编辑框_单元格"));
    m_box->hide();
    m_box->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    connect(m_box, &QLineEdit::returnPressed, this, &InPlaceCellEditor::Commit);
    connect(m_box, &QLineEdit::editingFinished, this, &InPlaceCellEditor::Commit);
    // rows may move or vanish under an open box (a sort, a reload): it is closed without writing
    connect(m_list->listModel(), &QAbstractItemModel::modelAboutToBeReset, this, &InPlaceCellEditor::Cancel);
    connect(m_list->listModel(), &QAbstractItemModel::rowsAboutToBeRemoved, this, &InPlaceCellEditor::Cancel);
    connect(m_list, &ReportList::sorted, this, &InPlaceCellEditor::Cancel);
}

bool InPlaceCellEditor::IsEditing() const
{
    return m_row >= 0;
}

bool InPlaceCellEditor::Edit(int row, int column)
{
    // An open edit is written back before the next cell is tried, even when that cell turns out to
    // be refused.
    Commit();
    if (row < 0 || row >= m_list->RowCount() || column < 0 || column >= m_list->listModel()->columnCount())
        return false;
    if (!m_columns.isEmpty() && !m_columns.contains(column))
        return false;
    const QModelIndex index = m_list->listModel()->index(row, column);
    m_list->scrollTo(index);
    const QRect cell = m_list->visualRect(index);
    // A cell the view gives no rectangle for is refused before any state changes.
    if (!cell.isValid())
        return false;
    m_row = row;
    m_column = column;
    m_box->setGeometry(cell.adjusted(1, 1, -1, -1));
    m_box->setText(m_list->Cell(row, column));
    m_box->selectAll();
    m_box->show();
    m_box->setFocus();
    return true;
}

void InPlaceCellEditor::Commit()
{
    if (m_row < 0)
        return;
    // The open cell is cleared before hiding. The editingFinished that follows returnPressed on
    // Enter, or that losing focus sends, then finds nothing open and does nothing.
    const int row = std::exchange(m_row, -1);
    const int column = std::exchange(m_column, -1);
    m_box->hide();
    // An unchanged text writes nothing and emits no cellEdited.
    if (m_list->Cell(row, column) != m_box->text()) {
        m_list->SetCell(row, column, m_box->text());
        emit cellEdited(row, column);
    }
}

void InPlaceCellEditor::Cancel()
{
    m_row = -1;
    m_column = -1;
    m_box->hide();
}

bool InPlaceCellEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Cancel();
        return true;
    }
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The row edited is the current row, not the row under the pointer; only the column comes
        // from the click's x position.
        const int row = m_list->CurrentRow();
        if (row < 0) // no row selected: nothing happens
            return false;
        const int column = m_list->header()->logicalIndexAt(mouse->position().toPoint().x());
        if (column < 0) // right of the last column
            return false;
        Edit(row, column);
        // The double click is consumed even when Edit refuses the cell.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace shangque
