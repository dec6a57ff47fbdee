/*
 * Stores the grid as a vector of rows, each a vector of Cell sized to the caption count, and
 * serves it to Qt views through the table model overrides. Every setter goes through MutableCell,
 * which range-checks and returns null outside the table, so the setter returns false. A cell shows
 * either its text or its picture: data and TextAt hide the text while a picture is set, and
 * SetText removes the picture. Changing the captions drops all rows, because each row's width
 * follows the caption count.
 */
#include "widgets/ImageGridModel.h"

namespace shangque {

ImageGridModel::ImageGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void ImageGridModel::SetColumns(const QStringList& captions)
{
    // This is a full reset rather than a column insert, because the rows are discarded along with
    // the old captions.
    beginResetModel();
    m_captions = captions;
    m_rows.clear();
    endResetModel();
}

int ImageGridModel::AppendRows(const std::vector<std::vector<QString>>& rows)
{
    const int first = rowCount();
    if (rows.empty())
        return first;
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows.reserve(m_rows.size() + rows.size());
    for (const auto& texts : rows) {
        // Each new row gets exactly one cell per caption. Missing texts stay empty and texts past
        // the last column are dropped, so 2 texts for 3 columns leave the third cell empty.
        std::vector<Cell> cells(size_t(m_captions.size()));
        for (size_t c = 0; c < cells.size() && c < texts.size(); ++c)
            cells[c].text = texts[c];
        m_rows.push_back(std::move(cells));
    }
    endInsertRows();
    return first;
}

ImageGridModel::Cell* ImageGridModel::MutableCell(int row, int column)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    return &m_rows[size_t(row)][size_t(column)];
}

const ImageGridModel::Cell* ImageGridModel::CellAt(int row, int column) const
{
    // Shares MutableCell's range check; the cell is only read through the returned const pointer.
    return const_cast<ImageGridModel*>(this)->MutableCell(row, column);
}

QString ImageGridModel::TextAt(int row, int column) const
{
    const Cell* cell = CellAt(row, column);
    return cell && cell->picture.isNull() ? cell->text : QString();
}

bool ImageGridModel::SetText(int row, int column, const QString& text, const QColor& color)
{
    Cell* cell = MutableCell(row, column);
    if (!cell)
        return false;
    // An invalid colour restores the default text colour. Any picture the cell had is removed so
    // that the text shows.
    cell->text = text;
    cell->color = color;
    cell->picture = QPixmap();
    emit dataChanged(index(row, column), index(row, column));
    return true;
}

bool ImageGridModel::SetBackground(int row, int column, const QColor& color)
{
    Cell* cell = MutableCell(row, column);
    if (!cell)
        return false;
    cell->background = color;
    // Only the background role is reported, so views need not fetch the text again.
    emit dataChanged(index(row, column), index(row, column), {Qt::BackgroundRole});
    return true;
}

bool ImageGridModel::SetPicture(int row, int column, const QPixmap& picture)
{
    Cell* cell = MutableCell(row, column);
    if (!cell)
        return false;
    cell->picture = picture;
    emit dataChanged(index(row, column), index(row, column));
    return true;
}

bool ImageGridModel::RemoveRow(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return false;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    return true;
}

void ImageGridModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int ImageGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ImageGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_captions.size());
}

QVariant ImageGridModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, so CellAt already returns null for it before the validity check
    // runs.
    const Cell* cell = CellAt(index.row(), index.column());
    if (!index.isValid() || !cell)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cell->picture.isNull() ? QVariant(cell->text) : QVariant();
    case Qt::DecorationRole:
        return cell->picture.isNull() ? QVariant() : QVariant(cell->picture);
    case Qt::ForegroundRole:
        return cell->color.isValid() ? QVariant(cell->color) : QVariant();
    case Qt::BackgroundRole:
        return cell->background.isValid() ? QVariant(cell->background) : QVariant();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

QVariant ImageGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_captions.size())
        return m_captions[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace shangque
