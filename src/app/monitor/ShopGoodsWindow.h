#pragma once
// The window "按店铺id取宝贝id" (button "按店铺取id" of the tab "对手监控"): lists the goods ids of any shop by
// its shop id, one a line, so the merchant can copy them into the competitor monitor. The request runs off
// the UI thread with "查询" disabled meanwhile. The two boxes come back when the window opens again.
// A line under the ids says how the last fetch went: the count, "只显示前500个宝贝" when the shop has more,
// or in red why it failed (the box then keeps what it held).
//
//   ShopGoodsWindow::Open(context, mainWindow);
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QLineEdit;
class QPushButton;

namespace shangque {

struct AppContext;

class ShopGoodsWindow : public QWidget {
    Q_OBJECT
public:
    using MessageSink = std::function<void(const QString& text)>;

    ShopGoodsWindow(AppContext& context, QWidget* parent = nullptr);
    ~ShopGoodsWindow() override;

    // Creates and shows a window that is deleted when it is closed.
    static ShopGoodsWindow* Open(AppContext& context, QWidget* parent = nullptr);

    void SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }

    QLineEdit* shopIdBox() const { return m_shopId; }
    QPlainTextEdit* goodsIdBox() const { return m_goodsIds; }
    QPushButton* queryButton() const { return m_queryButton; }
    QLabel* statusLine() const { return m_status; }

public slots:
    void Query();
    void PasteShopId();
    void CopyGoodsIds();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void SaveBoxes();
    // A message box; "店铺ID填写错误" carries the caption "友情提醒" like the group-order page's.
    void ShowMessage(const QString& text, bool notice = false);
    void ShowStatus(const QString& text, bool failure);

    AppContext& m_context;
    QLineEdit* m_shopId;
    QPlainTextEdit* m_goodsIds;
    QPushButton* m_queryButton;
    QLabel* m_status;
    MessageSink m_messageSink;
    bool m_saved = false;
};

} // namespace shangque
