#include "ranking/KeywordHistoryWindow.h"

#include "chart/HistoryTrend.h"
#include "frame/BackgroundTask.h"
#include "frame/ChartViewer.h"
#include "frame/NoticeBox.h"
#include "store/Database.h"
#include "web/Hosts.h"
#include "web/HttpClient.h"
#include "widgets/ReportList.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace shangque {

namespace {

constexpr std::size_t kPictureMaxBytes = 8u << 20;
constexpr const char* kPictureRequestProperty = "pictureRequest";

bool IsWebUrl(const std::string& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

} // namespace

KeywordHistoryWindow::KeywordHistoryWindow(KeywordHistory& history, QWidget* parent, MessageSink sink)
    : QWidget(parent, Qt::Window)
    , m_history(history)
    , m_goodsList(new QListWidget(this))
    , m_keywordList(new ReportList(this))
    , m_picture(new QLabel(this))
    , m_lookupButton(new QPushButton(QStringLiteral("查排名"), this))
    , m_deleteButton(new QPushButton(QStringLiteral("删除记录"), this))
{
    setWindowTitle(QStringLiteral("历史记录"));
    setObjectName(QStringLiteral("KeywordHistoryWindow"));
    resize(640, 420);

    auto* goodsGroup = new QGroupBox(QStringLiteral("宝贝id"), this);
    auto* goodsBox = new QVBoxLayout(goodsGroup);
    goodsBox->addWidget(m_goodsList);
    goodsGroup->setFixedWidth(150);

    auto* keywordGroup = new QGroupBox(QStringLiteral("历史关键词-选中词右键查历史排名"), this);
    auto* keywordBox = new QVBoxLayout(keywordGroup);
    keywordBox->addWidget(m_keywordList);
    m_keywordList->SetColumns({ QStringLiteral("序号"), QStringLiteral("关键词") }, { 50, 200 });
    QAction* trend = m_keywordList->AddAction(QStringLiteral("关键词走势图"));
    connect(trend, &QAction::triggered, this, &KeywordHistoryWindow::ShowKeywordTrend);

    m_picture->setFixedSize(180, 180);
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_picture->setAlignment(Qt::AlignCenter);
    auto* side = new QVBoxLayout;
    side->addWidget(m_picture);
    side->addStretch();
    side->addWidget(m_lookupButton);
    side->addWidget(m_deleteButton);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(goodsGroup);
    layout->addWidget(keywordGroup, 1);
    layout->addLayout(side);

    connect(m_goodsList, &QListWidget::currentTextChanged, this, &KeywordHistoryWindow::SelectGoods);
    connect(m_lookupButton, &QPushButton::clicked, this, &KeywordHistoryWindow::LookUpRanks);
    connect(m_deleteButton, &QPushButton::clicked, this, &KeywordHistoryWindow::DeleteSelected);

    m_messageSink = std::move(sink);
    Reload();
}

KeywordHistoryWindow* KeywordHistoryWindow::Open(KeywordHistory& history, QWidget* parent)
{
    auto* window = new KeywordHistoryWindow(history, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void KeywordHistoryWindow::Reload()
{
    const QSignalBlocker block(m_goodsList);
    m_goodsList->clear();
    m_shownGoods.clear();
    m_keywordList->Clear();
    LoadPictureInto(m_picture, QString(), m_pictureLoader);
    const HistoryResult opened = m_history.OpenKeywordHistory();
    if (!opened.messages.empty())
        ShowMessage(opened.messages);
    if (!opened.ok)
        return;
    for (const std::string& id : m_history.GoodsIds())
        m_goodsList->addItem(QString::fromStdString(id));
}

QString KeywordHistoryWindow::SelectedGoods() const
{
    return m_shownGoods;
}

void KeywordHistoryWindow::SelectGoods(const QString& goodsId)
{
    m_keywordList->Clear();
    m_shownGoods.clear();
    if (goodsId.isEmpty()) {
        LoadPictureInto(m_picture, QString(), m_pictureLoader);
        return;
    }
    const auto items = m_goodsList->findItems(goodsId, Qt::MatchExactly);
    if (!items.isEmpty() && m_goodsList->currentItem() != items.first()) {
        m_goodsList->setCurrentItem(items.first()); // comes back here through currentTextChanged
        return;
    }
    // The list becomes current on focus without being selected; the goods id whose rows are shown is the
    // one every action uses, so it is shown selected too.
    if (!items.isEmpty())
        items.first()->setSelected(true);
    m_shownGoods = goodsId;
    std::vector<std::vector<QString>> rows;
    int number = 0;
    for (const std::string& keyword : m_history.Keywords(goodsId.toStdString()))
        rows.push_back({ QString::number(++number), QString::fromStdString(keyword) });
    m_keywordList->AppendRows(rows);
    LoadPictureInto(m_picture, goodsId, m_pictureLoader);
}

void KeywordHistoryWindow::LookUpRanks()
{
    QString keywords;
    for (int row = 0; row < m_keywordList->RowCount(); ++row)
        keywords += m_keywordList->Cell(row, 1) + QStringLiteral("\r\n");
    const QString goodsId = SelectedGoods();
    if (m_rankLookup)
        m_rankLookup(goodsId, keywords);
    close();
}

void KeywordHistoryWindow::DeleteSelected()
{
    const QString goodsId = SelectedGoods();
    if (goodsId.isEmpty()) {
        ShowMessage(QStringLiteral("请选择宝贝id。"));
        return;
    }
    const HistoryResult deleted = m_history.DeleteGoods(goodsId.toStdString());
    if (!deleted.ok) {
        ShowMessage(deleted.messages);
        return;
    }
    {
        const QSignalBlocker block(m_goodsList);
        const auto items = m_goodsList->findItems(goodsId, Qt::MatchExactly);
        if (!items.isEmpty())
            delete m_goodsList->takeItem(m_goodsList->row(items.first()));
        m_goodsList->setCurrentItem(nullptr);
    }
    m_shownGoods.clear();
    m_keywordList->Clear();
    LoadPictureInto(m_picture, QString(), m_pictureLoader);
    ShowMessage(QStringLiteral("删除成功。"));
}

void KeywordHistoryWindow::ShowKeywordTrend()
{
    const int row = m_keywordList->CurrentRow();
    const QString keyword = row >= 0 ? m_keywordList->Cell(row, 1) : QString();
    if (keyword.isEmpty()) {
        ShowMessage(QStringLiteral("请选择关键词。"));
        return;
    }
    const TrendResult trend = BuildKeywordTrend(m_history, keyword.toStdString(), SelectedGoods().toStdString());
    if (!trend.ok) {
        ShowMessage(trend.messages);
        return;
    }
    // The chart belongs to the main window, so that it stays when this window is closed.
    ChartViewer::Open(QString::fromStdString(trend.option_text), parentWidget());
}

void KeywordHistoryWindow::ShowMessage(const std::vector<std::string>& messages)
{
    for (const std::string& message : messages)
        ShowMessage(QString::fromStdString(message));
}

void KeywordHistoryWindow::ShowMessage(const QString& text)
{
    if (m_messageSink)
        m_messageSink(text);
    else
        NoticeBox(text, QString());
}

QByteArray KeywordHistoryWindow::FetchGoodsPicture(const std::string& goodsId)
{
    const std::string host = Hosts::Get("public_api");
    if (host.empty() || !Database::IsAllDigits(goodsId))
        return {};
    HttpRequest summary;
    summary.url = host + "/v3/goods/" + goodsId;
    JsonDoc doc;
    if (!doc.Parse(HttpClient::FetchText(summary)))
        return {};
    HttpRequest picture;
    picture.url = doc.GetText("thumb_url");
    if (!IsWebUrl(picture.url))
        return {};
    picture.max_body_bytes = kPictureMaxBytes;
    const std::string bytes = HttpClient::Fetch(picture);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void KeywordHistoryWindow::LoadPictureInto(QLabel* label, const QString& goodsId, const PictureLoader& loader)
{
    label->clear();
    const int request = label->property(kPictureRequestProperty).toInt() + 1;
    label->setProperty(kPictureRequestProperty, request);
    if (goodsId.isEmpty())
        return;
    PictureLoader load = loader ? loader : PictureLoader(&KeywordHistoryWindow::FetchGoodsPicture);
    RunInBackground(
        label, [load, id = goodsId.toStdString()] { return load(id); },
        [label, request](QByteArray bytes) {
            if (label->property(kPictureRequestProperty).toInt() != request)
                return; // an answer for a goods id that is no longer selected
            QPixmap pixmap;
            if (pixmap.loadFromData(bytes))
                label->setPixmap(pixmap.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        });
}

} // namespace shangque
