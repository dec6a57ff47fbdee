/*
 * Builds the "按店铺id取宝贝id" window and runs its query. Query trims and checks the shop id, disables
 * "查询", and fetches the listing through RunInBackground. The completion lambda re-enables the
 * button and then fills either the id box and count line or the red status line. Paste and copy
 * move text between the clipboard and the boxes, and copy turns line endings into "\r\n". The
 * window's boxes are restored from the settings file at construction and saved once, at close or
 * at destruction, whichever comes first.
 */
#include "monitor/ShopGoodsWindow.h"

#include "frame/AppContext.h"
#include "frame/BackgroundTask.h"
#include "frame/NoticeBox.h"
#include "frame/SettingsBinding.h"
#include "monitor/ShopGoods.h"
#include "util/Text.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace shangque {

ShopGoodsWindow::ShopGoodsWindow(AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_context(context)
    , m_shopId(new QLineEdit(this))
    , m_goodsIds(new QPlainTextEdit(this))
    , m_queryButton(new QPushButton(QStringLiteral("查询"), this))
    , m_status(new QLabel(this))
{
    setWindowTitle(QStringLiteral("按店铺id取宝贝id"));
    setObjectName(QStringLiteral("ShopGoodsWindow"));
    resize(331, 451);
    m_shopId->setObjectName(QStringLiteral("编辑框2按店铺id取宝贝id2店铺id"));
    m_goodsIds->setObjectName(QStringLiteral("编辑框2按店铺id取宝贝id2宝贝id"));
    m_queryButton->setObjectName(QStringLiteral("按钮2按店铺id取宝贝id2查询"));
    auto* paste = new QPushButton(QStringLiteral("粘贴"), this);
    auto* copy = new QPushButton(QStringLiteral("复制"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("店铺id："), this));
    auto* shopRow = new QHBoxLayout;
    shopRow->addWidget(m_shopId, 1);
    shopRow->addWidget(paste);
    shopRow->addWidget(m_queryButton);
    layout->addLayout(shopRow);
    auto* goodsRow = new QHBoxLayout;
    goodsRow->addWidget(new QLabel(QStringLiteral("宝贝id："), this));
    goodsRow->addStretch();
    goodsRow->addWidget(copy);
    layout->addLayout(goodsRow);
    layout->addWidget(m_goodsIds, 1);
    m_status->setObjectName(QStringLiteral("标签2按店铺id取宝贝id2状态"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    auto* hint
        = new QLabel(QStringLiteral("输入店铺id，点查询取出该店铺的宝贝id（最多500个），可复制到对手监控"), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    connect(m_queryButton, &QPushButton::clicked, this, &ShopGoodsWindow::Query);
    connect(paste, &QPushButton::clicked, this, &ShopGoodsWindow::PasteShopId);
    connect(copy, &QPushButton::clicked, this, &ShopGoodsWindow::CopyGoodsIds);

    // Restores with the same flag and settings path that SaveBoxes later uses to save.
    SettingsBinding::RestoreWindow(this, false, m_context.settingsPath);
}

ShopGoodsWindow::~ShopGoodsWindow()
{
    // The destructor saves too, for a window destroyed without a close event; m_saved keeps this
    // to a single write.
    SaveBoxes();
}

ShopGoodsWindow* ShopGoodsWindow::Open(AppContext& context, QWidget* parent)
{
    auto* window = new ShopGoodsWindow(context, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void ShopGoodsWindow::Query()
{
    // The id is trimmed before both checks, so surrounding whitespace neither counts as content
    // nor fails IsShopId.
    const std::string shopId = TrimShopId(m_shopId->text().toStdString());
    if (shopId.empty()) {
        ShowMessage(QStringLiteral("请先填店铺id"));
        return;
    }
    if (!IsShopId(shopId)) { // it would go into the request's path: never sent
        ShowMessage(QString::fromUtf8(kShopRejectedMessage));
        return;
    }
    // The button stays disabled until the completion lambda runs, and every path through that
    // lambda re-enables it first.
    m_queryButton->setEnabled(false);
    // The work lambda captures only a copy of the shop id, not this, so it touches no widget off
    // the UI thread.
    RunInBackground(
        this, [shopId] { return ListShopGoods(shopId); },
        [this](const ShopGoodsListing& listing) {
            m_queryButton->setEnabled(true);
            // A rejected listing empties the box and reports twice: in red on the status line and
            // in a notice box shown with notice=true.
            if (listing.rejected) {
                m_goodsIds->clear();
                ShowStatus(QString::fromUtf8(kShopRejectedMessage), true);
                ShowMessage(QString::fromUtf8(kShopRejectedMessage), true);
                return;
            }
            if (!listing.ok) { // not read: the box keeps what it held, and the red line says why
                ShowStatus(QStringLiteral("查询失败：") + QString::fromStdString(listing.error), true);
                return;
            }
            // Blank lines are removed and "\r\n" becomes "\n" for the text box; CopyGoodsIds turns
            // the line endings back.
            m_goodsIds->setPlainText(QString::fromStdString(RemoveBlankLines(ShopGoodsText(listing)))
                                         .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            // The count is the number of ids returned; when the listing is truncated, the line
            // becomes the truncation message plus the shop's total, e.g. 500 ids of 812 gives
            // "…（店铺共812个）".
            QString line = QStringLiteral("共%1个宝贝").arg(listing.goods_ids.size());
            if (listing.Truncated())
                line = QString::fromUtf8(kShopGoodsTruncatedMessage) + QStringLiteral("（店铺共%1个）").arg(listing.total);
            ShowStatus(line, false);
        });
}

void ShopGoodsWindow::PasteShopId()
{
    m_shopId->setText(QApplication::clipboard()->text().trimmed());
}

void ShopGoodsWindow::CopyGoodsIds()
{
    // toPlainText returns a copy, so the replace changes only the clipboard text, not the box.
    QApplication::clipboard()->setText(m_goodsIds->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
}

void ShopGoodsWindow::closeEvent(QCloseEvent* event)
{
    SaveBoxes();
    QWidget::closeEvent(event);
}

void ShopGoodsWindow::SaveBoxes()
{
    // Only the first of closeEvent or the destructor writes the settings; edits made after that
    // first save are not written.
    if (m_saved)
        return;
    m_saved = true;
    SettingsBinding::SaveWindow(this, false, {}, m_context.settingsPath);
}

void ShopGoodsWindow::ShowMessage(const QString& text, bool notice)
{
    // A sink set by SetMessageSink takes every message; otherwise notice picks NoticeBox's own
    // caption instead of the application's display name.
    if (m_messageSink)
        m_messageSink(text);
    else if (notice)
        NoticeBox(text);
    else
        NoticeBox(text, QGuiApplication::applicationDisplayName());
}

void ShopGoodsWindow::ShowStatus(const QString& text, bool failure)
{
    m_status->setText(text);
    // An empty style sheet clears the red colour left by an earlier failure.
    m_status->setStyleSheet(failure ? QStringLiteral("color: red;") : QString());
}

} // namespace shangque
