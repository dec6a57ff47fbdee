/*
 * Sets up a flat, row-selecting tree view over a ReportListModel and adds the parts pages use:
 * header-click sorting by stored rules, menu actions for copying a cell and for exporting, and the
 * export message. Row data calls pass straight to the model. SortByColumn picks the column's own
 * rule or the fallback stored under -1, sorts the model, then emits sorted, which
 * InPlaceCellEditor uses to close its box. Export runs from the dialog through ExportChosen to
 * ExportTo, each working on the name that ExportTarget derives.
 */
#include "widgets/ReportList.h"

#include "frame/NoticeBox.h"
#include "table/XlsExport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>

namespace shangque {

ReportList::ReportList(QWidget* parent)
    : QTreeView(parent), m_model(new ReportListModel(this)), m_menu(new QMenu(this))
{
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true); // keeps layout cheap for lists of many thousands of rows
    setAlternatingRowColors(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view's own sorting stays off; a header click reaches SortByColumn instead, which applies
    // the page's rule.
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(true);
    connect(header(), &QHeaderView::sectionClicked, this, &ReportList::SortByColumn);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!m_menu->isEmpty())
            m_menu->popup(viewport()->mapToGlobal(at));
    });
}

void ReportList::SetStretchColumn(int column)
{
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(column, QHeaderView::Stretch);
}

void ReportList::SetColumns(const QStringList& captions, const QList<int>& widths)
{
    m_model->SetColumns(captions);
    for (int i = 0; i < widths.size() && i < captions.size(); ++i)
        setColumnWidth(i, widths[i]);
}

QList<int> ReportList::CheckedRows() const
{
    QList<int> rows;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->IsChecked(row))
            rows.append(row);
    }
    return rows;
}

int ReportList::CurrentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

QList<int> ReportList::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    // Sorted ascending whatever order the selection model reports the rows in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ReportList::SetSortRule(SortKind kind, bool ascending, bool caseSensitive, int column)
{
    // Every negative column is stored under -1, the fallback key that SortByColumn looks up.
    m_sortRules[column < 0 ? -1 : column] = SortRule{kind, ascending, caseSensitive};
}

void ReportList::SortByColumn(int column)
{
    // For example, with only SetSortRule(SortKind::Number, false), a click on column 3 finds no
    // rule of its own and sorts by number, descending. With no rules at all, nothing happens and
    // sorted is not emitted.
    auto rule = m_sortRules.find(column);
    if (rule == m_sortRules.end())
        rule = m_sortRules.find(-1);
    if (rule == m_sortRules.end())
        return;
    m_model->SortByColumn(column, rule->second.kind, rule->second.caseSensitive, rule->second.ascending);
    emit sorted(column);
}

QAction* ReportList::AddAction(const QString& caption)
{
    return m_menu->addAction(caption);
}

QAction* ReportList::AddCopyAction(const QString& caption, int column)
{
    QAction* action = m_menu->addAction(caption);
    connect(action, &QAction::triggered, this, [this, column] {
        // With no current row, the clipboard keeps what it had.
        const int row = CurrentRow();
        if (row >= 0)
            QApplication::clipboard()->setText(m_model->Cell(row, column));
    });
    return action;
}

QAction* ReportList::AddExportAction(const QString& caption)
{
    QAction* action = m_menu->addAction(caption);
    connect(action, &QAction::triggered, this, &ReportList::ExportWithDialog);
    return action;
}

QString ReportList::ExportTarget(const QString& chosenName)
{
    // A name typed as "orders.xls" in the save dialog stays orders.xls (not orders.xls.xls).
    if (chosenName.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return chosenName;
    return chosenName + QStringLiteral(".xls");
}

bool ReportList::ExportTo(const QString& chosenName) const
{
    if (chosenName.isEmpty())
        return false;
    const QString target = ExportTarget(chosenName);
    // The path is made from the name's UTF-16 form, so non-ASCII names need no narrow-string
    // conversion.
    return ExportListToXls(m_model->ToListTable(), std::filesystem::path(target.toStdU16String()), true);
}

bool ReportList::ExportChosen(const QString& chosenName)
{
    const bool ok = ExportTo(chosenName);
    // The message names the derived target with native separators, on success and on failure
    // alike.
    const QString file = QDir::toNativeSeparators(ExportTarget(chosenName));
    const QString text = ok ? QStringLiteral("导出成功\n") + file
                            : QStringLiteral("导出失败：") + file + QStringLiteral("\n请检查文件夹是否存在、能否写入。");
    if (m_messageSink)
        m_messageSink(text);
    else
        NoticeBox(text);
    return ok;
}

void ReportList::ExportWithDialog()
{
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("导出表格"), QString(),
                                                      QStringLiteral("表格文件 (*.xls);;所有文件 (*)"));
    // An empty name means the dialog was cancelled: nothing is written and no message is shown.
    if (!name.isEmpty())
        ExportChosen(name);
}

} // namespace shangque
