#pragma once
// A result grid whose cells hold coloured texts or pictures (goods main pictures), with a fixed header row
// of captions that is never selected, a fixed row height, and cell selection. Copies to the clipboard as
// tab-separated text (picture cells give "").
//
//   auto* grid = new ImageGrid(this);
//   grid->SetColumns({"主图", "标题", "排名"}, {90, 300, 60});
//   grid->SetRowHeight(90);
//   int row = grid->AppendRows({{"", "女鞋", "3"}});
//   grid->SetPicture(row, 0, pixmap);
//   grid->SetText(row, 2, "3", Qt::red);
//   grid->CopyGridToClipboard(true);
//
// Rows and columns count from 0, not counting the header. Only the UI thread may call it.
#include "widgets/ImageGridModel.h"

#include <QTableView>

class QAction;
class QMenu;

namespace shangque {

class ImageGrid : public QTableView {
    Q_OBJECT
public:
    explicit ImageGrid(QWidget* parent = nullptr);

    ImageGridModel* gridModel() const { return m_model; }

    void SetColumns(const QStringList& captions, const QList<int>& widths = {});
    void SetRowHeight(int pixels);
    int AppendRows(const std::vector<std::vector<QString>>& rows) { return m_model->AppendRows(rows); }
    bool SetText(int row, int column, const QString& text, const QColor& color = {})
    {
        return m_model->SetText(row, column, text, color);
    }
    bool SetBackground(int row, int column, const QColor& color) { return m_model->SetBackground(row, column, color); }
    bool SetPicture(int row, int column, const QPixmap& picture) { return m_model->SetPicture(row, column, picture); }
    QString TextAt(int row, int column) const { return m_model->TextAt(row, column); }
    int RowCount() const { return m_model->rowCount(); }
    bool RemoveRow(int row) { return m_model->RemoveRow(row); }
    void Clear() { m_model->Clear(); }

    int CurrentRow() const;
    // The texts of the selected cells: for each selected row (top to bottom), the cells of the selected
    // columns (left to right).
    std::vector<std::vector<std::string>> SelectedTexts() const;
    // With `all`, selects every cell first. Puts the selection as text on the clipboard and returns it.
    QString CopyGridToClipboard(bool all);

    // The context menu; pages add their actions to it (copy, open the goods page, ...). It opens on a right
    // click when it has actions.
    QMenu* contextMenu() const { return m_menu; }
    QAction* AddAction(const QString& caption);

private:
    ImageGridModel* m_model;
    QMenu* m_menu;
};

} // namespace shangque
