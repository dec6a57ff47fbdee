#pragma once
// The window "类目排名-历史记录。" of the category rank tab: the goods ids that have a category rank
// history, the records of the selected one with its main picture, and the actions "单个查询" / "全部查询"
// (hand goods ids back to the category rank tab's goods-id box; no lookup starts), "删除记录" and
// "看走势图" (the trend chart). Not modal.
//
//   auto* window = CategoryHistoryWindow::Open(history, mainWindow);
//   window->SetGoodsBoxHandler([page](const QString& text) { page->SetGoodsIdText(text); });
//
// The history store is shared with the lookup workers and outlives the window.
#include "ranking/KeywordHistoryWindow.h"
#include "store/CategoryHistory.h"

#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace shangque {

class ReportList;

class CategoryHistoryWindow : public QWidget {
    Q_OBJECT
public:
    // The new text of the category rank tab's goods-id box.
    using GoodsBoxHandler = std::function<void(const QString& text)>;
    using PictureLoader = KeywordHistoryWindow::PictureLoader;
    using MessageSink = KeywordHistoryWindow::MessageSink;

    // Lists the goods ids at once; `sink` (default: message boxes) gets the messages from then on.
    CategoryHistoryWindow(CategoryHistory& history, QWidget* parent = nullptr, MessageSink sink = {});

    // Creates and shows a window that is deleted when it is closed.
    static CategoryHistoryWindow* Open(CategoryHistory& history, QWidget* parent = nullptr);

    void SetGoodsBoxHandler(GoodsBoxHandler handler) { m_goodsBox = std::move(handler); }
    void SetPictureLoader(PictureLoader loader) { m_pictureLoader = std::move(loader); }
    void SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }

    // Reads the goods ids again (what opening the window does).
    void Reload();
    void SelectGoods(const QString& goodsId);
    void QuerySelected();
    void QueryAll();
    void DeleteSelected();
    void ShowTrend();

    QListWidget* goodsList() const { return m_goodsList; }
    ReportList* recordList() const { return m_recordList; }
    QLabel* picture() const { return m_picture; }

private:
    void ShowMessage(const std::vector<std::string>& messages);
    void ShowMessage(const QString& text);
    QString SelectedGoods() const;

    CategoryHistory& m_history;
    QListWidget* m_goodsList;
    QString m_shownGoods; // the goods id whose rows are listed; the one every action uses
    ReportList* m_recordList;
    QLabel* m_picture;
    GoodsBoxHandler m_goodsBox;
    PictureLoader m_pictureLoader;
    MessageSink m_messageSink;
};

} // namespace shangque
