// The two history windows over real stores in a fresh data folder: lists, selection, the actions and
// their messages, the picture, and the hand-over to the rank tabs.
#include "AppTestFixture.h"
#include "frame/ChartViewer.h"
#include "ranking/CategoryHistoryWindow.h"
#include "ranking/KeywordHistoryWindow.h"
#include "table/CsvFile.h"
#include "widgets/ReportList.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QTimer>

namespace shangque::test {
namespace {

// Encodes a 40×40 red image as PNG in memory, so the picture loader hands the window real image
// bytes to decode.
QByteArray PngBytes()
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Polls up to 200 times with 10 ms apart (about 2 s), spinning a local event loop each time so the
// window's asynchronous picture load can finish; returns whether a pixmap arrived.
bool WaitForPicture(QLabel* label)
{
    for (int attempt = 0; attempt < 200 && label->pixmap().isNull(); ++attempt) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !label->pixmap().isNull();
}

QStringList Items(QListWidget* list)
{
    QStringList items;
    for (int row = 0; row < list->count(); ++row)
        items << list->item(row)->text();
    return items;
}

// Only visible top-level ChartViewer windows are counted, so a chart that was opened and then
// hidden does not count.
QList<ChartViewer*> OpenCharts()
{
    QList<ChartViewer*> charts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* chart = qobject_cast<ChartViewer*>(widget); chart && chart->isVisible())
            charts << chart;
    }
    return charts;
}

class HistoryWindowTest : public AppTest {
protected:
    void TearDown() override
    {
        // Deletes the charts this test opened so they don't add to the next test's OpenCharts
        // count.
        for (ChartViewer* chart : OpenCharts())
            delete chart;
        AppTest::TearDown();
    }

    // Every message the windows report through Sink, in order, in place of a dialog.
    QStringList m_messages;
    QStringList m_questions;
    // Answer given to the delete question; false simulates a "no" by never calling `agreed`.
    bool m_agree = true;
    KeywordHistoryWindow::MessageSink Sink()
    {
        return [this](const QString& text) { m_messages << text; };
    }
    // The delete question: recorded, and answered with m_agree.
    void Answer(GoodsHistoryWindow& window)
    {
        window.SetConfirm([this](const QString& question, std::function<void()> agreed) {
            m_questions << question;
            if (m_agree)
                agreed();
        });
    }
};

TEST_F(HistoryWindowTest, KeywordWindowListsSelectsLooksUpAndDeletes)
{
    KeywordHistory history;
    ASSERT_TRUE(history.OpenKeywordHistory().ok);
    // Goods 123 gets three records over two distinct keywords, one of them stored on two days;
    // goods 456 gets one.
    ASSERT_TRUE(history.StoreKeywordRank("123", "连衣裙", "5", "100", "12.9", "2017-12-05 09:03:07").ok);
    ASSERT_TRUE(history.StoreKeywordRank("123", "it's", "0", "", "12.9", "2017-12-05 09:03:09").ok);
    ASSERT_TRUE(history.StoreKeywordRank("123", "连衣裙", "7", "101", "13", "2017-12-06 09:03:07").ok);
    ASSERT_TRUE(history.StoreKeywordRank("456", "裙子", "1", "1", "1", "2017-12-06 09:03:07").ok);

    KeywordHistoryWindow window(history, nullptr, Sink());
    Answer(window);
    // Only goods 123 has a picture; every other id gets empty bytes.
    window.SetPictureLoader([](const std::string& id) { return id == "123" ? PngBytes() : QByteArray(); });
    EXPECT_EQ(window.windowTitle(), QStringLiteral("历史记录"));
    // Each goods id is listed once, even though 123 has three records.
    EXPECT_EQ(Items(window.goodsList()), (QStringList { "123", "456" }));

    // Nothing selected yet.
    window.DeleteSelected();
    window.ShowKeywordTrend();
    // With nothing selected, delete asks for a goods id and the trend asks for a keyword.
    EXPECT_EQ(m_messages, (QStringList { "请选择宝贝id。", "请选择关键词。" }));
    m_messages.clear();

    window.SelectGoods("123");
    ASSERT_EQ(window.keywordList()->RowCount(), 2);
    // One row per distinct keyword, made of a sequence number and the keyword, so 连衣裙 appears once
    // despite its two records.
    EXPECT_EQ(window.keywordList()->listModel()->Row(0), (QStringList { "1", "连衣裙" }));
    EXPECT_EQ(window.keywordList()->listModel()->Row(1), (QStringList { "2", "it's" }));
    EXPECT_TRUE(WaitForPicture(window.picture()));

    // Column 1 holds the keyword; making that cell current picks the keyword for the trend.
    window.keywordList()->setCurrentIndex(window.keywordList()->model()->index(0, 1));
    window.ShowKeywordTrend();
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
    EXPECT_EQ(OpenCharts().size(), 1);

    QString lookedUpGoods, lookedUpKeywords;
    int lookedUpPages = -1;
    window.SetRankLookupHandler([&](const QString& goods, const QString& keywords, int pages) {
        lookedUpGoods = goods;
        lookedUpKeywords = keywords;
        lookedUpPages = pages;
    });
    window.LookUpRanks();
    EXPECT_EQ(lookedUpGoods, "123");
    // The keywords are joined for the rank tab with a CRLF after each one, the last included.
    EXPECT_EQ(lookedUpKeywords, QStringLiteral("连衣裙\r\nit's\r\n"));
    EXPECT_EQ(lookedUpPages, 1); // no pages kept: the ones that reach its deepest stored rank (7)

    // Delete asks first; "no" keeps everything.
    m_agree = false;
    window.DeleteSelected();
    ASSERT_EQ(m_questions.size(), 1);
    EXPECT_TRUE(m_questions[0].contains(QStringLiteral("123")));
    EXPECT_TRUE(m_questions[0].contains(QStringLiteral("删除后将无法恢复")));
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_EQ(Items(window.goodsList()), (QStringList { "123", "456" }));
    // A refused delete keeps all three records of 123 in the store, not just in the list.
    EXPECT_EQ(history.AllRecords("123").size(), 3u);
    m_agree = true;
    window.DeleteSelected();
    // A second question is asked; once agreed, the id leaves the list and its keyword rows and
    // picture are cleared.
    EXPECT_EQ(m_questions.size(), 2);
    EXPECT_EQ(m_messages, QStringList { "删除成功。" });
    EXPECT_EQ(Items(window.goodsList()), QStringList { "456" });
    EXPECT_EQ(window.keywordList()->RowCount(), 0);
    EXPECT_TRUE(window.picture()->pixmap().isNull());

    // A fresh window over the same store shows that the deletion reached the store.
    KeywordHistoryWindow reopened(history, nullptr, Sink());
    EXPECT_EQ(Items(reopened.goodsList()), QStringList { "456" });
}

// As a new user finds it: the window opens, the goods-id list takes the focus and its first id becomes
// current (not selected) and its rows are listed; the actions must then use that goods id, not nothing.
TEST_F(HistoryWindowTest, ActionsUseTheGoodsIdWhoseRowsAreListed)
{
    KeywordHistory keywords;
    ASSERT_TRUE(keywords.OpenKeywordHistory().ok);
    ASSERT_TRUE(keywords.StoreKeywordRank("880123", "连衣裙", "5", "100", "12.9", "2017-12-05 09:03:07").ok);
    CategoryHistory categories;
    ASSERT_TRUE(categories.OpenCategoryHistory().ok);
    ASSERT_TRUE(categories.StoreCategoryRank("880456", "35", "", "", "2017-12-05 09:03:07", "100", "12.9").ok);
    // ChartViewer writes its page to a file; finding the goods id in that file tells whose chart
    // was drawn.
    const auto pageHolds = [](const char* text) {
        return ReadFileBytes(ChartViewer::PageFile().toStdString()).find(text) != std::string::npos;
    };

    KeywordHistoryWindow keywordWindow(keywords, nullptr, Sink());
    keywordWindow.SetPictureLoader([](const std::string&) { return QByteArray(); });
    QListWidget* list = keywordWindow.goodsList();
    // NoUpdate makes row 0 current without selecting it; the window is then expected to select it
    // and list its rows itself.
    list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    ASSERT_EQ(keywordWindow.keywordList()->RowCount(), 1);
    EXPECT_TRUE(list->item(0)->isSelected());
    keywordWindow.keywordList()->setCurrentIndex(keywordWindow.keywordList()->model()->index(0, 1));
    keywordWindow.ShowKeywordTrend();
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
    ASSERT_EQ(OpenCharts().size(), 1);
    EXPECT_TRUE(pageHolds("880123")); // the chart is the listed goods item's, not an empty one
    QString lookedUp;
    keywordWindow.SetRankLookupHandler([&](const QString& goods, const QString&, int) { lookedUp = goods; });
    keywordWindow.LookUpRanks();
    EXPECT_EQ(lookedUp, "880123");

    CategoryHistoryWindow categoryWindow(categories, nullptr, Sink());
    categoryWindow.SetPictureLoader([](const std::string&) { return QByteArray(); });
    list = categoryWindow.goodsList();
    list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    ASSERT_EQ(categoryWindow.recordList()->RowCount(), 1);
    EXPECT_TRUE(list->item(0)->isSelected());
    categoryWindow.ShowTrend();
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
    // Two charts, because the keyword chart opened above is still open.
    EXPECT_EQ(OpenCharts().size(), 2);
    EXPECT_TRUE(pageHolds("880456"));
}

// An Access file that a merchant brought from an older tool: the window says what it is not, that it was
// left untouched and what to do; the file keeps every byte.
TEST_F(HistoryWindowTest, ForeignFilesAreNamedLeftUntouchedAndExplained)
{
    // Fixed bytes the stores cannot read; the same string is compared afterwards to show each file
    // was left as it was.
    const std::string access = std::string("\0\x01\0\0Standard Jet DB\0", 20) + std::string(200, '\x7f');
    std::filesystem::create_directories(m_dir.path() / "data");
    WriteFileBytes(m_dir.path() / "data" / "Keywords.mdb", access);
    WriteFileBytes(m_dir.path() / "data" / "ListRanking.mdb", access);

    KeywordHistory keywords;
    // Neither store is opened here: building the windows is what makes them find the files and
    // report.
    KeywordHistoryWindow keywordWindow(keywords, nullptr, Sink());
    CategoryHistory categories;
    CategoryHistoryWindow categoryWindow(categories, nullptr, Sink());
    EXPECT_EQ(keywordWindow.goodsList()->count(), 0);
    EXPECT_EQ(categoryWindow.goodsList()->count(), 0);
    // One message per file, in the order the windows were built.
    ASSERT_EQ(m_messages.size(), 2) << m_messages.join('|').toStdString();
    const char* files[] = { "Keywords.mdb", "ListRanking.mdb" };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_TRUE(m_messages[i].contains(QString::fromUtf8(files[i])));
        EXPECT_TRUE(m_messages[i].contains(QStringLiteral("不是本软件能读取的历史记录")));
        EXPECT_TRUE(m_messages[i].contains(QStringLiteral("没有改动")));
        EXPECT_TRUE(m_messages[i].contains(QStringLiteral("移到别的文件夹")));
        EXPECT_EQ(ReadFileBytes(m_dir.path() / "data" / files[i]), access);
    }
}

TEST_F(HistoryWindowTest, CategoryWindowShowsRecordsHandsGoodsIdsBackAndDeletes)
{
    CategoryHistory history;
    ASSERT_TRUE(history.OpenCategoryHistory().ok);
    // The second and third ranks may be stored empty; 789 and 1011 are stored with empty sales and
    // price.
    ASSERT_TRUE(history.StoreCategoryRank("456", "35", "", "", "2017-12-05 09:03:07", "100", "12.9").ok);
    ASSERT_TRUE(history.StoreCategoryRank("456", "30", "8", "2", "2017-12-06 09:03:07", "120", "13").ok);
    ASSERT_TRUE(history.StoreCategoryRank("789", "1", "1", "1", "2017-12-06 09:04:00", "", "").ok);
    ASSERT_TRUE(history.StoreCategoryRank("1011", "1", "1", "1", "2017-12-06 09:05:00", "", "").ok);

    CategoryHistoryWindow window(history, nullptr, Sink());
    Answer(window);
    window.SetPictureLoader([](const std::string&) { return PngBytes(); });
    EXPECT_EQ(window.windowTitle(), QStringLiteral("类目排名-历史记录。"));
    // "1011" follows "789", so the list is not sorted as text, where "1011" would come first.
    EXPECT_EQ(Items(window.goodsList()), (QStringList { "456", "789", "1011" }));
    EXPECT_EQ(window.recordList()->listModel()->captions(),
        (QStringList { "序号", "一级排名", "二级排名", "三级排名", "销量", "价格（元）", "查询时间" }));

    window.QuerySelected();
    window.DeleteSelected();
    window.ShowTrend();
    // The comparison is exact: QuerySelected's message has no final full stop, unlike the other
    // two.
    EXPECT_EQ(m_messages, (QStringList { "请选择宝贝id", "请选择宝贝id。", "请选择宝贝id。" }));
    m_messages.clear();

    window.SelectGoods("456");
    ASSERT_EQ(window.recordList()->RowCount(), 2);
    // The columns follow the captions (ranks, then sales, price and time), not StoreCategoryRank's
    // argument order, which puts the time before sales and price.
    EXPECT_EQ(window.recordList()->listModel()->Row(0),
        (QStringList { "1", "35", "", "", "100", "12.9", "2017-12-05 09:03:07" }));
    EXPECT_TRUE(WaitForPicture(window.picture()));

    window.ShowTrend();
    EXPECT_EQ(OpenCharts().size(), 1);

    QStringList boxTexts;
    window.SetGoodsBoxHandler([&](const QString& text) { boxTexts << text; });
    window.QuerySelected();
    window.QueryAll();
    // QuerySelected hands over only the shown id; QueryAll hands over every listed id, each
    // followed by CRLF.
    EXPECT_EQ(boxTexts, (QStringList { "456", "456\r\n789\r\n1011\r\n" }));

    window.DeleteSelected();
    EXPECT_EQ(m_questions.size(), 1);
    EXPECT_EQ(m_messages, QStringList { "删除成功。" });
    EXPECT_EQ(Items(window.goodsList()), (QStringList { "789", "1011" }));
    EXPECT_EQ(window.recordList()->RowCount(), 0);
    EXPECT_TRUE(window.picture()->pixmap().isNull());
    EXPECT_TRUE(history.Records("456").empty());
}

// "导出CSV" writes the shown goods item's whole history: the same file as the CLI's --export.
TEST_F(HistoryWindowTest, HistoryWindowsExportTheShownGoodsItemAsCsv)
{
    KeywordHistory keywords;
    ASSERT_TRUE(keywords.OpenKeywordHistory().ok);
    ASSERT_TRUE(keywords.StoreKeywordRank("123", "连衣裙", "5", "100", "12.9", "2017-12-05 09:03:07").ok);
    ASSERT_TRUE(keywords.StoreKeywordRank("123", "a,\"b\"", "0", "", "12.9", "2017-12-05 09:03:09").ok);
    CategoryHistory categories;
    ASSERT_TRUE(categories.OpenCategoryHistory().ok);
    ASSERT_TRUE(categories.StoreCategoryRank("456", "35", "", "", "2017-12-05 09:03:07", "100", "12.9").ok);

    KeywordHistoryWindow keywordWindow(keywords, nullptr, Sink());
    keywordWindow.SetPictureLoader([](const std::string&) { return QByteArray(); });
    // With no goods item shown, the export fails and asks for a goods id.
    EXPECT_FALSE(keywordWindow.ExportSelectedTo(QString::fromStdString((m_dir / "none.csv").string())));
    EXPECT_EQ(m_messages, QStringList { "请选择宝贝id。" });
    m_messages.clear();
    keywordWindow.SelectGoods("123");
    // The path has no extension, and the file is then read from kw.csv, so ".csv" is added.
    ASSERT_TRUE(keywordWindow.ExportSelectedTo(QString::fromStdString((m_dir / "kw").string())));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith(QStringLiteral("导出成功"))) << m_messages[0].toStdString();
    const std::string keywordFile = ReadFileBytes(m_dir / "kw.csv");
    // The window has to write exactly the bytes CsvText builds from the store's captions and rows
    // for this id.
    EXPECT_EQ(keywordFile, CsvText(KeywordHistory::CsvCaptions(), keywords.CsvRows("123")));
    // Index 2 is the second record after the caption row; the comma and quotes in the keyword must
    // come back intact through CSV quoting.
    EXPECT_EQ(ReadCsvText(keywordFile).at(2), (CsvRow { "a,\"b\"", "0", "", "12.9", "2017-12-05 09:03:09" }));
    // Masking with 0777 keeps just the permission bits; 0600 means only the owner may read and
    // write.
    EXPECT_EQ(static_cast<int>(std::filesystem::status(m_dir / "kw.csv").permissions()) & 0777, 0600);

    CategoryHistoryWindow categoryWindow(categories, nullptr, Sink());
    categoryWindow.SetPictureLoader([](const std::string&) { return QByteArray(); });
    categoryWindow.SelectGoods("456");
    ASSERT_TRUE(categoryWindow.ExportSelectedTo(QString::fromStdString((m_dir / "cat.csv").string())));
    EXPECT_EQ(ReadCsvText(ReadFileBytes(m_dir / "cat.csv")),
        (std::vector<CsvRow> { CategoryHistory::CsvCaptions(), { "35", "", "", "100", "12.9", "2017-12-05 09:03:07" } }));
    m_messages.clear();
    // The folder does not exist: the export fails instead of creating it, and reports a message
    // that starts with the failure prefix.
    EXPECT_FALSE(categoryWindow.ExportSelectedTo(QString::fromStdString((m_dir / "missing" / "x.csv").string())));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith(QStringLiteral("导出失败："))) << m_messages[0].toStdString();
}

} // namespace
} // namespace shangque::test
