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
#include "ranking/GoodsHistoryWindow.h"
#include "store/CategoryHistory.h"

#include <functional>

namespace shangque {

class CategoryHistoryWindow : public GoodsHistoryWindow {
    Q_OBJECT
public:
    // The new text of the category rank tab's goods-id box.
    using GoodsBoxHandler = std::function<void(const QString& text)>;

    // Lists the goods ids at once; `sink` (default: message boxes) gets the messages from then on.
    CategoryHistoryWindow(CategoryHistory& history, QWidget* parent = nullptr, MessageSink sink = {});

    // Creates and shows a window that is deleted when it is closed.
    static CategoryHistoryWindow* Open(CategoryHistory& history, QWidget* parent = nullptr);

    void SetGoodsBoxHandler(GoodsBoxHandler handler) { m_goodsBox = std::move(handler); }

    void QuerySelected();
    void QueryAll();
    void ShowTrend();

    ReportList* recordList() const { return rows(); }

private:
    bool OpenHistory() override;
    std::vector<std::string> GoodsIds() override { return m_history.GoodsIds(); }
    std::vector<std::vector<QString>> RecordRows(const std::string& goodsId) override;
    HistoryResult DeleteGoods(const std::string& goodsId) override { return m_history.DeleteGoods(goodsId); }
    std::vector<std::string> CsvCaptions() override { return CategoryHistory::CsvCaptions(); }
    std::vector<std::vector<std::string>> CsvRows(const std::string& goodsId) override
    {
        return m_history.CsvRows(goodsId);
    }

    CategoryHistory& m_history;
    GoodsBoxHandler m_goodsBox;
};

} // namespace shangque
