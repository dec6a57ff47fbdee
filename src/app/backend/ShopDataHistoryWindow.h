#pragma once
// The window "历史走势" of the tab "店铺数据": the goods items whose daily data was kept, one picked in a box,
// its stored days in a list (日期, 访客数, 浏览量, 支付订单数, 转化率) and "看走势图", which shows them as a
// line chart in the chart window. Reads the history file afresh each time it is reloaded.
//
//   auto* window = new ShopDataHistoryWindow(page);
//   window->Reload(goodsId);   // picks that goods item when it has days
//   window->show();
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QPushButton;

namespace shangque {

class ReportList;

class ShopDataHistoryWindow : public QWidget {
    Q_OBJECT
public:
    using MessageSink = std::function<void(const QString& text)>;

    explicit ShopDataHistoryWindow(QWidget* parent = nullptr);

    QComboBox* goodsBox() const { return m_goods; }
    ReportList* list() const { return m_list; }
    QPushButton* chartButton() const { return m_chartButton; }
    void SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }
    // The option text of the last chart shown ("" before any), for tests.
    const std::string& lastChartOptions() const { return m_lastOptions; }

public slots:
    // Refills the goods box from the file; `goodsId` is picked when stored, else the current choice stays.
    void Reload(const QString& goodsId = QString());
    // "看走势图".
    void ShowChart();

private:
    void ShowDays();
    void ShowMessage(const QString& text);
    QString CurrentGoods() const;

    QComboBox* m_goods;
    ReportList* m_list;
    QPushButton* m_chartButton;
    MessageSink m_messageSink;
    std::string m_lastOptions;
};

} // namespace shangque
