#pragma once
// The window "历史记录" of the keyword rank tab: the goods ids that have a keyword rank history, the
// keywords of the selected one with its main picture, and the actions "查排名" (hand the goods id and
// its keywords back to the rank tab and start a lookup), "删除记录" and "关键词走势图" (the trend chart,
// from the keyword list's context menu). Not modal.
//
//   auto* window = KeywordHistoryWindow::Open(history, mainWindow);
//   window->SetRankLookupHandler([page](const QString& goodsId, const QString& keywords) { ... });
//
// The history store is shared with the lookup workers and outlives the window.
#include "store/KeywordHistory.h"

#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace shangque {

class ReportList;

class KeywordHistoryWindow : public QWidget {
    Q_OBJECT
public:
    // goodsId and keywords (each followed by CR LF) for the rank tab, which starts its lookup.
    using RankLookupHandler = std::function<void(const QString& goodsId, const QString& keywords)>;
    // The bytes of a goods item's main picture; runs on a worker thread. Empty: no picture.
    using PictureLoader = std::function<QByteArray(const std::string& goodsId)>;
    // Where the window's messages go; by default a message box.
    using MessageSink = std::function<void(const QString& text)>;

    // Lists the goods ids at once; `sink` (default: message boxes) gets the messages from then on.
    KeywordHistoryWindow(KeywordHistory& history, QWidget* parent = nullptr, MessageSink sink = {});

    // Creates and shows a window that is deleted when it is closed.
    static KeywordHistoryWindow* Open(KeywordHistory& history, QWidget* parent = nullptr);

    void SetRankLookupHandler(RankLookupHandler handler) { m_rankLookup = std::move(handler); }
    void SetPictureLoader(PictureLoader loader) { m_pictureLoader = std::move(loader); }
    void SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }

    // Reads the goods ids again (what opening the window does).
    void Reload();
    void SelectGoods(const QString& goodsId);
    void LookUpRanks();
    void DeleteSelected();
    // The trend of the keyword of the current row of the keyword list.
    void ShowKeywordTrend();

    QListWidget* goodsList() const { return m_goodsList; }
    ReportList* keywordList() const { return m_keywordList; }
    QLabel* picture() const { return m_picture; }

    // The main picture of a goods item from the public API host: the goods answer's "thumb_url", then
    // that address. Any thread; empty when a request fails or the address is not http(s).
    static QByteArray FetchGoodsPicture(const std::string& goodsId);
    // Loads the picture of `goodsId` into `label` on a worker; a later call wins over an earlier one.
    static void LoadPictureInto(QLabel* label, const QString& goodsId, const PictureLoader& loader);

private:
    void ShowMessage(const std::vector<std::string>& messages);
    void ShowMessage(const QString& text);
    QString SelectedGoods() const;

    KeywordHistory& m_history;
    QListWidget* m_goodsList;
    QString m_shownGoods; // the goods id whose rows are listed; the one every action uses
    ReportList* m_keywordList;
    QLabel* m_picture;
    QPushButton* m_lookupButton;
    QPushButton* m_deleteButton;
    RankLookupHandler m_rankLookup;
    PictureLoader m_pictureLoader;
    MessageSink m_messageSink;
};

} // namespace shangque
