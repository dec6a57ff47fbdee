#pragma once
// What the rank tabs' history windows have in common: the goods ids that have a history in a list on the
// left, the rows of the selected one in the middle, its main picture with the window's buttons below it on
// the right, "删除记录" for the selected goods id (asked first), "导出CSV" of its whole history (the same file
// as the CLI's --export), and the messages. A window over one history store
// derives from it, names its rows and adds its own buttons and actions (KeywordHistoryWindow,
// CategoryHistoryWindow); it calls Reload() at the end of its constructor, and its Open() shows it with
// ShowOnItsOwn().
//
//   class KeywordHistoryWindow : public GoodsHistoryWindow {
//       bool OpenHistory() override;   GoodsIds(), RecordRows(goodsId), DeleteGoods(goodsId) likewise
//   };
#include "store/HistoryResult.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace shangque {

class ReportList;

class GoodsHistoryWindow : public QWidget {
    Q_OBJECT
public:
    // The bytes of a goods item's main picture; runs on a worker thread. Empty: no picture.
    using PictureLoader = std::function<QByteArray(const std::string& goodsId)>;
    // Where the window's messages go; by default a message box.
    using MessageSink = std::function<void(const QString& text)>;

    // Asks `question` and calls `agreed` if the merchant agrees; by default a window-modal box.
    using Confirm = std::function<void(const QString& question, std::function<void()> agreed)>;

    void SetPictureLoader(PictureLoader loader) { m_pictureLoader = std::move(loader); }
    void SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }
    void SetConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // Reads the goods ids again (what opening the window does).
    void Reload();
    void SelectGoods(const QString& goodsId);
    // "删除记录": asks, then deletes the selected goods item's whole history.
    void DeleteSelected();
    // "导出CSV": a save dialog, then ExportSelectedTo.
    void ExportSelected();
    // Writes the selected goods item's whole history to `file` (".csv" added when it has no such ending)
    // and says how it went. False when nothing is selected or the file could not be written.
    bool ExportSelectedTo(const QString& file);

    QListWidget* goodsList() const { return m_goodsList; }
    QLabel* picture() const { return m_picture; }

    // The main picture of a goods item from the public API host: the goods answer's "thumb_url", then
    // that address. Any thread; empty when a request fails or the address is not http(s).
    static QByteArray FetchGoodsPicture(const std::string& goodsId);
    // Loads the picture of `goodsId` into `label` on a worker; a later call wins over an earlier one.
    static void LoadPictureInto(QLabel* label, const QString& goodsId, const PictureLoader& loader);

protected:
    // The rows group is captioned `rowsCaption`; the picture is a square of `pictureSide` pixels.
    GoodsHistoryWindow(const QString& rowsCaption, int pictureSide, QWidget* parent, MessageSink sink);

    // Shows a new window as a window of its own that is deleted when it is closed.
    static void ShowOnItsOwn(GoodsHistoryWindow* window);

    // Opens the history store if need be; false (its messages shown) when the goods ids cannot be read.
    virtual bool OpenHistory() = 0;
    virtual std::vector<std::string> GoodsIds() = 0;
    // The rows listed for a goods id, in the row list's columns.
    virtual std::vector<std::vector<QString>> RecordRows(const std::string& goodsId) = 0;
    virtual HistoryResult DeleteGoods(const std::string& goodsId) = 0;
    // The whole history of a goods id as a spreadsheet table.
    virtual std::vector<std::string> CsvCaptions() = 0;
    virtual std::vector<std::vector<std::string>> CsvRows(const std::string& goodsId) = 0;

    // A button below the picture (and the buttons added before it).
    QPushButton* AddButton(const QString& caption);
    ReportList* rows() const { return m_rows; }
    // The goods id whose rows are listed; the one every action uses. Empty when none is.
    QString SelectedGoods() const { return m_shownGoods; }
    void ShowMessage(const std::vector<std::string>& messages);
    void ShowMessage(const QString& text);

private:
    void DeleteGoodsNow(const QString& goodsId);

    QListWidget* m_goodsList;
    QString m_shownGoods;
    ReportList* m_rows;
    QLabel* m_picture;
    QVBoxLayout* m_side;
    PictureLoader m_pictureLoader;
    MessageSink m_messageSink;
    Confirm m_confirm;
};

} // namespace shangque
