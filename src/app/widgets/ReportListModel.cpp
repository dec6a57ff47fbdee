/*
 * Keeps a table of cell texts for a Qt item view, with each row's check state, icon and value held
 * apart in m_places. Callers set the columns first, since SetColumns resets the model and drops
 * every row. They then add rows in batches with AppendRows, which pads or cuts each row to the
 * caption count and grows m_places to match. Views read through data(), headerData() and flags(),
 * and setData passes check-box clicks in column 0 to SetChecked. SortByColumn reorders m_texts,
 * and reorders m_places only when checks follow rows; every shown change keeps both vectors the
 * same length.
 */
#include "widgets/ReportListModel.h"

namespace shangque {

ReportListModel::ReportListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ReportListModel::SetColumns(const QStringList& captions)
{
    // A full reset rather than row removal, because the column count changes as well and the old
    // rows would no longer match the new captions.
    beginResetModel();
    m_captions = captions;
    m_texts.clear();
    m_places.clear();
    endResetModel();
}

void ReportListModel::SetCheckable(bool checkable)
{
    m_checkable = checkable;
    // Only column 0 carries the check role, so one column of change covers every row; with no rows
    // or no columns there is no last index to name, so nothing is emitted.
    if (!m_texts.empty() && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

int ReportListModel::AppendRows(const std::vector<std::vector<QString>>& rows)
{
    size_t room = rows.size();
    // Free room is the capacity minus the rows held, clamped to 0 once full. Example: capacity
    // 100, 95 rows held, 10 offered gives room 5, and only the first 5 rows are added.
    if (m_capacity > 0)
        room = std::min(room, m_texts.size() >= size_t(m_capacity) ? 0 : size_t(m_capacity) - m_texts.size());
    if (room == 0)
        return 0;
    const int first = rowCount();
    // The notice covers exactly the rows about to be added: with 20 rows held and room 5, rows 20
    // to 24.
    beginInsertRows({}, first, first + int(room) - 1);
    m_texts.reserve(m_texts.size() + room);
    for (size_t r = 0; r < room; ++r) {
        QStringList cells;
        cells.reserve(m_captions.size());
        // Every stored row gets one cell per caption, so indexing by any column below
        // columnCount() stays in bounds.
        for (int c = 0; c < m_captions.size(); ++c)
            cells.append(size_t(c) < rows[r].size() ? rows[r][size_t(c)] : QString());
        m_texts.push_back(std::move(cells));
    }
    // The new Place entries are default (unchecked, no icon, empty value), which keeps m_places as
    // long as m_texts.
    m_places.resize(m_texts.size());
    endInsertRows();
    return int(room);
}

bool ReportListModel::SetCell(int row, int column, const QString& text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return false;
    // The column is checked against the caption count, which equals each stored row's length.
    m_texts[size_t(row)][column] = text;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::DisplayRole});
    return true;
}

QString ReportListModel::Cell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return m_texts[size_t(row)][column];
}

QStringList ReportListModel::Row(int row) const
{
    return row < 0 || row >= rowCount() ? QStringList{} : m_texts[size_t(row)];
}

void ReportListModel::Clear()
{
    beginResetModel();
    m_texts.clear();
    m_places.clear();
    endResetModel();
}

bool ReportListModel::IsChecked(int row) const
{
    return row >= 0 && row < rowCount() && m_places[size_t(row)].checked;
}

void ReportListModel::SetChecked(int row, bool checked)
{
    if (row < 0 || row >= rowCount())
        return;
    m_places[size_t(row)].checked = checked;
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at, {Qt::CheckStateRole});
}

void ReportListModel::SetRowIcon(int row, const QIcon& icon)
{
    if (row < 0 || row >= rowCount())
        return;
    m_places[size_t(row)].icon = icon;
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at, {Qt::DecorationRole});
}

void ReportListModel::SetRowValue(int row, const QVariant& value)
{
    // Only the value is stored; no change notice is sent for it.
    if (row >= 0 && row < rowCount())
        m_places[size_t(row)].value = value;
}

QVariant ReportListModel::RowValue(int row) const
{
    return row >= 0 && row < rowCount() ? m_places[size_t(row)].value : QVariant();
}

void ReportListModel::SortByColumn(int column, SortKind kind, bool caseSensitive, bool ascending)
{
    // Fewer than two rows leaves nothing to reorder.
    if (column < 0 || column >= columnCount() || m_texts.size() < 2)
        return;
    std::vector<std::string> keys;
    keys.reserve(m_texts.size());
    // One UTF-8 key per row in the current order, so index i of the sort result refers to row i.
    for (const QStringList& cells : m_texts)
        keys.push_back(cells[column].toStdString());
    const std::vector<std::size_t> order = SortListByColumn(keys, kind, caseSensitive, ascending);
    // order[i] names the old row that moves to position i; a result of any other length leaves the
    // rows as they were.
    if (order.size() != m_texts.size())
        return;
    std::vector<QStringList> sorted;
    sorted.reserve(m_texts.size());
    for (std::size_t from : order)
        sorted.push_back(from < m_texts.size() ? m_texts[from] : QStringList{});
    m_texts.swap(sorted);
    // Without following, m_places stays in place, so each position keeps its tick, icon and value
    // while its texts change.
    if (m_checksFollowRows && m_places.size() == order.size()) {
        std::vector<Place> places;
        places.reserve(m_places.size());
        for (std::size_t from : order)
            places.push_back(from < m_places.size() ? m_places[from] : Place{});
        m_places.swap(places);
    }
    // One notice for the whole table and all three roles, because any row's texts and places may
    // have moved.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                     {Qt::DisplayRole, Qt::CheckStateRole, Qt::DecorationRole});
}

ListTable ReportListModel::ToListTable() const
{
    // Captions and rows come out in the current display order, each text converted to UTF-8.
    ListTable table;
    for (const QString& caption : m_captions)
        table.captions.push_back(caption.toStdString());
    table.rows.reserve(m_texts.size());
    for (const QStringList& cells : m_texts) {
        std::vector<std::string> row;
        row.reserve(size_t(cells.size()));
        for (const QString& cell : cells)
            row.push_back(cell.toStdString());
        table.rows.push_back(std::move(row));
    }
    return table;
}

int ReportListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_texts.size());
}

int ReportListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_captions.size());
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const
{
    // isValid already rules out negative rows and columns; only the upper bounds need checking
    // here.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const size_t row = size_t(index.row());
    switch (role) {
    case Qt::DisplayRole:
    // The tooltip returns the same text as the cell.
    case Qt::ToolTipRole:
        return m_texts[row][index.column()];
    case Qt::CheckStateRole:
        // An empty QVariant rather than Qt::Unchecked makes the view draw no check box at all.
        if (m_checkable && index.column() == 0)
            return m_places[row].checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DecorationRole:
        if (index.column() == 0 && !m_places[row].icon.isNull())
            return m_places[row].icon;
        return {};
    // The row's value is returned for every column, not only column 0.
    case Qt::UserRole:
        return m_places[row].value;
    default:
        return {};
    }
}

bool ReportListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only check-box edits in column 0 are accepted, so texts cannot be edited through the view;
    // SetChecked checks the row's bounds itself.
    if (role != Qt::CheckStateRole || !m_checkable || !index.isValid() || index.column() != 0)
        return false;
    // Any state other than Qt::Checked, including partially checked, stores false.
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall back to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_captions.size())
        return m_captions[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ReportListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (m_checkable && index.isValid() && index.column() == 0)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

} // namespace shangque
