/*
 * A single journal window lists the entries read from WriteJournal and offers reload, copy-all and
 * export. Open builds the window only when none exists and keeps it in a QPointer, which Qt clears
 * when the window deletes itself on close, so the next Open builds a new one. Every Open reads the
 * journal again. ListText rebuilds tab-separated text from the captions and the list cells for the
 * clipboard.
 */
#include "backend/JournalWindow.h"

#include "frame/QtText.h"
#include "store/WriteJournal.h"
#include "widgets/ReportList.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace shangque {

namespace {

// Set to null by Qt when the window is deleted, so Existing returns null after a close.
QPointer<JournalWindow> g_journal;

} // namespace

JournalWindow::JournalWindow(QWidget* owner)
    : QWidget(owner, Qt::Window)
    , m_list(new ReportList(this))
    , m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("窗口2操作记录"));
    setWindowTitle(QStringLiteral("操作记录"));
    resize(980, 520);
    QStringList captions;
    for (const std::string& caption : WriteJournal::Captions())
        captions << Q(caption);
    m_list->setObjectName(QStringLiteral("超级列表框2操作记录"));
    m_list->SetColumns(captions, { 135, 70, 80, 330, 70, 70, 180 });
    // Column 3 takes up any spare width.
    m_list->SetStretchColumn(3);
    QAction* exportAction = m_list->AddExportAction();
    connect(m_list->AddAction(QStringLiteral("复制全部")), &QAction::triggered, this, &JournalWindow::CopyAll);

    auto* reload = new QPushButton(QStringLiteral("刷新"), this);
    auto* copy = new QPushButton(QStringLiteral("复制"), this);
    auto* save = new QPushButton(QStringLiteral("导出表格"), this);
    connect(reload, &QPushButton::clicked, this, &JournalWindow::Reload);
    connect(copy, &QPushButton::clicked, this, &JournalWindow::CopyAll);
    // The button triggers the same action as the list menu's export item.
    connect(save, &QPushButton::clicked, exportAction, &QAction::trigger);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(reload);
    buttons->addWidget(copy);
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
}

// Centres the window over its owner only when the window is created; an existing window keeps its
// place but is reloaded and brought to the front.
JournalWindow* JournalWindow::Open(QWidget* owner)
{
    if (!g_journal) {
        g_journal = new JournalWindow(owner);
        g_journal->setAttribute(Qt::WA_DeleteOnClose);
        if (owner) // over the window it was opened from
            g_journal->move(owner->geometry().center() - g_journal->rect().center());
    }
    g_journal->Reload();
    g_journal->show();
    g_journal->raise();
    g_journal->activateWindow();
    return g_journal;
}

JournalWindow* JournalWindow::Existing()
{
    return g_journal;
}

void JournalWindow::Reload()
{
    WriteJournal journal;
    const auto entries = journal.Read();
    // The list is cleared before the result is checked, so after a failed read it stays empty and
    // only the error shows.
    m_list->Clear();
    if (!entries) {
        m_status->setText(QStringLiteral("操作记录读取失败：") + Q(journal.Error()));
        return;
    }
    std::vector<std::vector<QString>> rows;
    for (const JournalEntry& entry : *entries) {
        std::vector<QString> cells;
        for (const std::string& cell : WriteJournal::Cells(entry))
            cells.push_back(Q(cell));
        rows.push_back(std::move(cells));
    }
    m_list->AppendRows(rows);
    // The count of rows added, e.g. 12 entries give "共 12 条".
    m_status->setText(QStringLiteral("共 %1 条").arg(rows.size()));
}

// One header line from the captions, then one tab-separated line per row, with as many cells as
// there are captions; every line ends in "\n", e.g. 2 rows give 3 lines.
QString JournalWindow::ListText() const
{
    QStringList lines;
    QStringList header;
    for (const std::string& caption : WriteJournal::Captions())
        header << Q(caption);
    lines << header.join(QLatin1Char('\t'));
    for (int row = 0; row < m_list->RowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < header.size(); ++column)
            cells << m_list->Cell(row, column);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void JournalWindow::CopyAll()
{
    QApplication::clipboard()->setText(ListText());
}

} // namespace shangque
