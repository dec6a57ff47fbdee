/*
 * Builds the shared history window. The goods-id list drives SelectGoods, which fills the row list
 * and starts a picture load, while the subclass's store hooks supply the ids, rows, deletion and
 * CSV data. The id whose rows are shown is kept in m_shownGoods, and delete and export act on it
 * rather than on the list's current item. Picture loads run on a worker, and a request counter
 * stored on the label lets only the latest one set the picture.
 */
#include "ranking/GoodsHistoryWindow.h"

#include "extract/JsonDoc.h"
#include "frame/BackgroundTask.h"
#include "frame/NoticeBox.h"
#include "store/Database.h"
#include "table/CsvFile.h"
#include "web/Hosts.h"
#include "web/HttpClient.h"
#include "widgets/ReportList.h"

#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace shangque {

namespace {

// Cap on the picture download's body: 8 << 20 bytes, that is 8 MiB.
constexpr std::size_t kPictureMaxBytes = 8u << 20;
constexpr const char* kPictureRequestProperty = "pictureRequest";

bool IsWebUrl(const std::string& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

} // namespace

GoodsHistoryWindow::GoodsHistoryWindow(const QString& rowsCaption, int pictureSide, QWidget* parent, MessageSink sink)
    : QWidget(parent, Qt::Window)
    , m_goodsList(new QListWidget(this))
    , m_rows(new ReportList(this))
    , m_picture(new QLabel(this))
    , m_side(new QVBoxLayout)
    , m_messageSink(std::move(sink))
{
    auto* goodsGroup = new QGroupBox(QStringLiteral("宝贝id"), this);
    auto* goodsBox = new QVBoxLayout(goodsGroup);
    goodsBox->addWidget(m_goodsList);
    goodsGroup->setFixedWidth(150);

    auto* rowsGroup = new QGroupBox(rowsCaption, this);
    auto* rowsBox = new QVBoxLayout(rowsGroup);
    rowsBox->addWidget(m_rows);

    m_picture->setFixedSize(pictureSide, pictureSide);
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_picture->setAlignment(Qt::AlignCenter);
    m_side->addWidget(m_picture);
    m_side->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(goodsGroup);
    layout->addWidget(rowsGroup, 1);
    layout->addLayout(m_side);

    connect(m_goodsList, &QListWidget::currentTextChanged, this, &GoodsHistoryWindow::SelectGoods);
}

void GoodsHistoryWindow::ShowOnItsOwn(GoodsHistoryWindow* window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
}

QPushButton* GoodsHistoryWindow::AddButton(const QString& caption)
{
    auto* button = new QPushButton(caption, this);
    m_side->addWidget(button);
    return button;
}

void GoodsHistoryWindow::Reload()
{
    // Signals are blocked so that clearing and refilling the list does not run SelectGoods for
    // each change; the shown goods id and rows are reset by hand instead.
    const QSignalBlocker block(m_goodsList);
    m_goodsList->clear();
    m_shownGoods.clear();
    m_rows->Clear();
    // Clearing with an empty id still bumps the label's request counter, so a picture still
    // loading for the old selection is dropped when it arrives.
    LoadPictureInto(m_picture, QString(), m_pictureLoader);
    if (!OpenHistory())
        return;
    for (const std::string& id : GoodsIds())
        m_goodsList->addItem(QString::fromStdString(id));
}

void GoodsHistoryWindow::SelectGoods(const QString& goodsId)
{
    m_rows->Clear();
    m_shownGoods.clear();
    if (goodsId.isEmpty()) {
        LoadPictureInto(m_picture, QString(), m_pictureLoader);
        return;
    }
    const auto items = m_goodsList->findItems(goodsId, Qt::MatchExactly);
    // When the id passed is not the current item, it is made current first; the second run then
    // finds it current and falls through, so the rows are loaded only once.
    if (!items.isEmpty() && m_goodsList->currentItem() != items.first()) {
        m_goodsList->setCurrentItem(items.first()); // comes back here through currentTextChanged
        return;
    }
    // The list becomes current on focus without being selected; the goods id whose rows are shown is the
    // one every action uses, so it is shown selected too.
    if (!items.isEmpty())
        items.first()->setSelected(true);
    m_shownGoods = goodsId;
    m_rows->AppendRows(RecordRows(goodsId.toStdString()));
    LoadPictureInto(m_picture, goodsId, m_pictureLoader);
}

void GoodsHistoryWindow::DeleteSelected()
{
    const QString goodsId = SelectedGoods();
    if (goodsId.isEmpty()) {
        ShowMessage(QStringLiteral("请选择宝贝id。"));
        return;
    }
    // One click would remove every record of the goods item: asked first, as the competitor list does.
    const QString question = QStringLiteral("请确定是否要删除宝贝 %1 的全部排名记录？删除后将无法恢复排名记录！").arg(goodsId);
    // The answer may come after the window is gone or after another goods id is shown: the
    // QPointer turns it into nothing then, and the id check skips it.
    QPointer<GoodsHistoryWindow> self(this);
    auto agreed = [self, goodsId] {
        if (self && self->SelectedGoods() == goodsId)
            self->DeleteGoodsNow(goodsId);
    };
    if (m_confirm) {
        m_confirm(question, agreed);
        return;
    }
    // Opened with open(), so this call returns at once and the answer arrives through
    // buttonClicked; Cancel is the default, and the box deletes itself when closed.
    auto* box = new QMessageBox(QMessageBox::Question, windowTitle(), question, QMessageBox::Ok | QMessageBox::Cancel,
                                this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setDefaultButton(QMessageBox::Cancel);
    connect(box, &QMessageBox::buttonClicked, this, [box, agreed](QAbstractButton* button) {
        if (box->standardButton(button) == QMessageBox::Ok)
            agreed();
    });
    box->open();
}

void GoodsHistoryWindow::DeleteGoodsNow(const QString& goodsId)
{
    const HistoryResult deleted = DeleteGoods(goodsId.toStdString());
    if (!deleted.ok) {
        ShowMessage(deleted.messages);
        return;
    }
    {
        // Blocked so that removing the item and clearing the current item do not run SelectGoods
        // with a neighbouring id; the view is cleared by hand below.
        const QSignalBlocker block(m_goodsList);
        const auto items = m_goodsList->findItems(goodsId, Qt::MatchExactly);
        if (!items.isEmpty())
            delete m_goodsList->takeItem(m_goodsList->row(items.first()));
        m_goodsList->setCurrentItem(nullptr);
    }
    m_shownGoods.clear();
    m_rows->Clear();
    LoadPictureInto(m_picture, QString(), m_pictureLoader);
    ShowMessage(QStringLiteral("删除成功。"));
}

void GoodsHistoryWindow::ExportSelected()
{
    const QString goodsId = SelectedGoods();
    if (goodsId.isEmpty()) {
        ShowMessage(QStringLiteral("请选择宝贝id。"));
        return;
    }
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("导出CSV"), goodsId + QStringLiteral(".csv"),
                                                      QStringLiteral("CSV 文件 (*.csv);;所有文件 (*)"));
    if (!file.isEmpty())
        ExportSelectedTo(file);
}

bool GoodsHistoryWindow::ExportSelectedTo(const QString& chosen)
{
    const QString goodsId = SelectedGoods();
    if (goodsId.isEmpty()) {
        ShowMessage(QStringLiteral("请选择宝贝id。"));
        return false;
    }
    QString file = chosen;
    // The ending check ignores case: "a.CSV" is kept as it is, while "a" becomes "a.csv".
    if (!file.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        file += QStringLiteral(".csv");
    const auto rows = CsvRows(goodsId.toStdString());
    std::string reason;
    // The path is built from the UTF-16 text of the name; on failure the writer's reason is shown
    // with the native form of the path.
    if (!WriteCsvFile(std::filesystem::path(file.toStdU16String()), CsvCaptions(), rows, &reason)) {
        ShowMessage(QStringLiteral("导出失败：") + QDir::toNativeSeparators(file) + QLatin1Char('\n')
                    + QString::fromStdString(reason));
        return false;
    }
    ShowMessage(QStringLiteral("导出成功，共 %1 条记录\n").arg(rows.size()) + QDir::toNativeSeparators(file));
    return true;
}

void GoodsHistoryWindow::ShowMessage(const std::vector<std::string>& messages)
{
    for (const std::string& message : messages)
        ShowMessage(QString::fromStdString(message));
}

void GoodsHistoryWindow::ShowMessage(const QString& text)
{
    // With a sink set, every message goes to it; otherwise each message opens its own notice box,
    // so n messages mean n boxes.
    if (m_messageSink)
        m_messageSink(text);
    else
        NoticeBox(text, QString());
}

QByteArray GoodsHistoryWindow::FetchGoodsPicture(const std::string& goodsId)
{
    const std::string host = Hosts::Get("public_api");
    // Checked before any request: with no configured host, or an id holding any non-digit, there
    // is no picture and no network access.
    if (host.empty() || !Database::IsAllDigits(goodsId))
        return {};
    HttpRequest summary;
    summary.url = host + "/v3/goods/" + goodsId;
    JsonDoc doc;
    // First request: the goods summary as JSON; an answer that does not parse gives no picture.
    if (!doc.Parse(HttpClient::FetchText(summary)))
        return {};
    HttpRequest picture;
    picture.url = doc.GetText("thumb_url");
    if (!IsWebUrl(picture.url))
        return {};
    // Second request: the picture address from the summary, with its body capped at
    // kPictureMaxBytes; the bytes are decoded later, on the UI thread.
    picture.max_body_bytes = kPictureMaxBytes;
    const std::string bytes = HttpClient::Fetch(picture);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void GoodsHistoryWindow::LoadPictureInto(QLabel* label, const QString& goodsId, const PictureLoader& loader)
{
    label->clear();
    // Each call takes the next number, even one that only clears: a label at 4 gets request 5, and
    // any answer tagged 4 is ignored when it lands.
    const int request = label->property(kPictureRequestProperty).toInt() + 1;
    label->setProperty(kPictureRequestProperty, request);
    if (goodsId.isEmpty())
        return;
    PictureLoader load = loader ? loader : PictureLoader(&GoodsHistoryWindow::FetchGoodsPicture);
    RunInBackground(
        label, [load, id = goodsId.toStdString()] { return load(id); },
        [label, request](QByteArray bytes) {
            if (label->property(kPictureRequestProperty).toInt() != request)
                return; // an answer for a goods id that is no longer selected
            QPixmap pixmap;
            // Empty bytes, or bytes that are not an image, leave the label clear; a picture is
            // scaled to the label's square while keeping its aspect.
            if (pixmap.loadFromData(bytes))
                label->setPixmap(pixmap.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        });
}

} // namespace shangque
