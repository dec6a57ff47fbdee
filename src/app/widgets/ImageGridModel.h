#pragma once
// The model behind ImageGrid: column captions (the fixed header row), and cells that hold a text with an
// optional text/background colour, or a picture. Rows and columns count from 0 (the header is not a row).
#include <QAbstractTableModel>
#include <QColor>
#include <QPixmap>
#include <QStringList>
#include <vector>

namespace shangque {

class ImageGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Cell {
        QString text;
        QColor color;      // text colour; invalid: the default
        QColor background; // invalid: the default
        QPixmap picture;   // not null: a picture cell
    };

    explicit ImageGridModel(QObject* parent = nullptr);

    void SetColumns(const QStringList& captions);
    const QStringList& captions() const { return m_captions; }

    // Adds rows of texts at the end in one batch; returns the first new row.
    int AppendRows(const std::vector<std::vector<QString>>& rows);
    bool SetText(int row, int column, const QString& text, const QColor& color = {});
    bool SetBackground(int row, int column, const QColor& color);
    bool SetPicture(int row, int column, const QPixmap& picture);
    const Cell* CellAt(int row, int column) const;
    // The cell's text; "" for a picture cell or a missing cell.
    QString TextAt(int row, int column) const;
    // Removes one row; the rows below move up.
    bool RemoveRow(int row);
    void Clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Cell* MutableCell(int row, int column);

    QStringList m_captions;
    std::vector<std::vector<Cell>> m_rows;
};

} // namespace shangque
