/*
 * Wraps an ImageGridModel in a table view. The grid's setters pass straight to the model, while
 * the view sets cell-wise extended selection, no editing, a fixed row height, and a context menu
 * that opens only after a page adds actions. Copying collects the selected cells through
 * SelectedTexts as a block of rows by columns, hands it to GridCopyText, and puts the result on
 * the clipboard.
 */
#include "widgets/ImageGrid.h"

#include "table/GridCopy.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <set>

namespace shangque {

ImageGrid::ImageGrid(QWidget* parent)
    : QTableView(parent), m_model(new ImageGridModel(this)), m_menu(new QMenu(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(true);
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed); // no per-row measuring for big grids
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    SetRowHeight(24);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu starts empty, so a right click on a grid without actions shows nothing.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!m_menu->isEmpty())
            m_menu->popup(viewport()->mapToGlobal(at));
    });
}

QAction* ImageGrid::AddAction(const QString& caption)
{
    return m_menu->addAction(caption);
}

void ImageGrid::SetStretchColumn(int column)
{
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
}

void ImageGrid::SetColumns(const QStringList& captions, const QList<int>& widths)
{
    m_model->SetColumns(captions);
    // Widths beyond the captions are ignored, and columns without a width keep the view's default.
    for (int i = 0; i < widths.size() && i < captions.size(); ++i)
        setColumnWidth(i, widths[i]);
}

void ImageGrid::SetRowHeight(int pixels)
{
    // Lowering the header's minimum keeps small heights such as 16 from being raised to it.
    // Pictures get the row height less 2 pixels, so 90 gives 88×88 icons.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(pixels);
    setIconSize(QSize(pixels - 2, pixels - 2));
}

int ImageGrid::CurrentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

std::vector<std::vector<std::string>> ImageGrid::SelectedTexts() const
{
    // Builds the block spanned by every selected row and column. A cell inside it that is not
    // selected gives "": selecting (0,1) and (2,3) yields two rows of two cells, with (0,3) and
    // (2,1) empty.
    std::set<int> rows;
    std::set<int> columns;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        rows.insert(index.row());
        columns.insert(index.column());
    }
    std::vector<std::vector<std::string>> texts;
    texts.reserve(rows.size());
    for (int row : rows) {
        std::vector<std::string> cells;
        for (int column : columns) {
            const bool selected = selectionModel()->isSelected(m_model->index(row, column));
            cells.push_back(selected ? m_model->TextAt(row, column).toStdString() : std::string());
        }
        texts.push_back(std::move(cells));
    }
    return texts;
}

QString ImageGrid::CopyGridToClipboard(bool all)
{
    if (all)
        selectAll();
    const QString text = QString::fromStdString(GridCopyText(SelectedTexts()));
    QApplication::clipboard()->setText(text);
    return text;
}

} // namespace shangque
