#pragma once
// The window "历史记录" of the keyword rank tab: the goods ids that have a keyword rank history, the
// keywords of the selected one with its main picture, and the actions "查排名" (hand the goods id, its
// keywords and the pages of its last lookup back to the rank tab and start a lookup), "删除记录",
// "导出CSV" and "关键词走势图" (the trend chart, from the keyword list's context menu). Not modal.
//
//   auto* window = KeywordHistoryWindow::Open(history, mainWindow);
//   window->SetRankLookupHandler([page](const QString& goodsId, const QString& keywords, int pages) { ... });
//
// The history store is shared with the lookup workers and outlives the window.
#include "ranking/GoodsHistoryWindow.h"
#include "store/KeywordHistory.h"

#include <functional>

namespace shangque {

class KeywordHistoryWindow : public GoodsHistoryWindow {
    Q_OBJECT
public:
    // goodsId, keywords (each followed by CR LF) and the pages of the goods item's last lookup (0: not
    // known) for the rank tab, which starts its lookup as deep as that one.
    using RankLookupHandler = std::function<void(const QString& goodsId, const QString& keywords, int pages)>;

    // Lists the goods ids at once; `sink` (default: message boxes) gets the messages from then on.
    KeywordHistoryWindow(KeywordHistory& history, QWidget* parent = nullptr, MessageSink sink = {});

    // Creates and shows a window that is deleted when it is closed.
    static KeywordHistoryWindow* Open(KeywordHistory& history, QWidget* parent = nullptr);

    void SetRankLookupHandler(RankLookupHandler handler) { m_rankLookup = std::move(handler); }

    void LookUpRanks();
    // The trend of the keyword of the current row of the keyword list.
    void ShowKeywordTrend();

    ReportList* keywordList() const { return rows(); }

private:
    bool OpenHistory() override;
    std::vector<std::string> GoodsIds() override { return m_history.GoodsIds(); }
    std::vector<std::vector<QString>> RecordRows(const std::string& goodsId) override;
    HistoryResult DeleteGoods(const std::string& goodsId) override { return m_history.DeleteGoods(goodsId); }
    std::vector<std::string> CsvCaptions() override { return KeywordHistory::CsvCaptions(); }
    std::vector<std::vector<std::string>> CsvRows(const std::string& goodsId) override
    {
        return m_history.CsvRows(goodsId);
    }

    KeywordHistory& m_history;
    RankLookupHandler m_rankLookup;
};

} // namespace shangque
