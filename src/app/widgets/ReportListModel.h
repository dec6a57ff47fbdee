#pragma once
// The model behind ReportList: column captions, rows of cell texts, and per row position a check mark,
// an icon and an item value. Sorting moves only the texts (SortByColumn); check marks, icons and item
// values stay with their row positions, as the list's users expect. Rows arrive in batches (one
// beginInsertRows per batch), so lists of many thousands of rows fill without freezing the window.
// Rows and columns count from 0.
#include "table/ListTable.h"
#include "table/SortListByColumn.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>
#include <vector>

namespace shangque {

class ReportListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ReportListModel(QObject* parent = nullptr);

    // Replaces the columns and removes every row.
    void SetColumns(const QStringList& captions);
    const QStringList& captions() const { return m_captions; }

    // Column 0 carries a check box per row.
    void SetCheckable(bool checkable);
    // Sorting moves each row's check mark, icon and value together with its texts (a list whose ticks
    // choose the rows an action works on, so a tick must stay on its word).
    void SetChecksFollowRows(bool follow) { m_checksFollowRows = follow; }
    bool checkable() const { return m_checkable; }

    // At most this many rows (0: no limit); rows beyond it are not added.
    void SetCapacity(int maxRows) { m_capacity = maxRows; }
    int capacity() const { return m_capacity; }

    // Adds rows at the end (short rows are padded, long ones cut to the columns). Returns how many were added.
    int AppendRows(const std::vector<std::vector<QString>>& rows);
    // False when the cell does not exist.
    bool SetCell(int row, int column, const QString& text);
    QString Cell(int row, int column) const;
    QStringList Row(int row) const;
    void Clear();

    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    void SetRowIcon(int row, const QIcon& icon);
    void SetRowValue(int row, const QVariant& value);
    QVariant RowValue(int row) const;

    // Reorders the rows' texts by one column as SortListByColumn orders them.
    // With checks following rows, check marks, icons and values move with their texts instead.
    void SortByColumn(int column, SortKind kind, bool caseSensitive, bool ascending);

    // Captions and texts (UTF-8) for export, copy and the CLI.
    ListTable ToListTable() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Place {
        bool checked = false;
        QIcon icon;
        QVariant value;
    };

    QStringList m_captions;
    std::vector<QStringList> m_texts; // moved by sorting
    std::vector<Place> m_places;      // stays with the row position
    bool m_checkable = false;
    bool m_checksFollowRows = false;
    int m_capacity = 0;
};

} // namespace shangque
