#pragma once
// Tab page "活动排名" of the main window: the merchant picks an activity channel and its sub-channel (loaded
// when the box opens), enters goods ids, and the page shows each goods item's position on the channel's first
// five pages (ActivityRankFinder on a worker), with the item's publish date and picture; every hit plays the
// alert sound. "显示该分类下的所有宝贝(500个左右)" lists every item instead. "定时查询" repeats the lookup; a
// cycle that finds the previous one still running stops it first. Rows stay until "清空".
// Created by MainWindow with the process-wide AppContext.
#include "jobs/JobGeneration.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace shangque {

struct AppContext;
class ActivityAlertSound;
class ActivityRankFinder;
class CategoryComboBox;
class ImageGrid;
class PictureLoader;
class TimedQuery;

class ActivityRankPage : public QWidget {
    Q_OBJECT
public:
    using MessageSink = std::function<void(const QString& text)>;

    explicit ActivityRankPage(AppContext& context, QWidget* parent = nullptr);
    ~ActivityRankPage() override;

    void SetMessageSink(MessageSink sink);

    CategoryComboBox* channelBox() const { return m_channel; }
    CategoryComboBox* subChannelBox() const { return m_subChannel; }
    QPlainTextEdit* goodsIdBox() const { return m_goodsIds; }
    QCheckBox* listAllBox() const { return m_listAll; }
    QCheckBox* timedBox() const { return m_timedBox; }
    QLineEdit* intervalBox() const { return m_interval; }
    QPushButton* queryButton() const { return m_queryButton; }
    QPushButton* stopButton() const { return m_stopButton; }
    ImageGrid* grid() const { return m_grid; }
    QMenu* gridMenu() const { return m_menu; }
    TimedQuery* timedQuery() const { return m_timedQuery; }
    PictureLoader* pictures() const { return m_pictures; }
    ActivityAlertSound* sound() const { return m_sound; }
    ActivityRankFinder& finder() const { return *m_finder; }

public slots:
    // The query button (and every timed cycle).
    void StartLookup();
    void StopLookup();
    void CopyGoodsId();
    void OpenGoodsPage();
    void CopyToExcel();
    void ClearGrid();

private:
    class Relay;

    void BuildControls();
    void LoadChannels();
    void LoadSubChannels();
    void Flush(std::uint64_t generation);
    void ShowMessage(const QString& text);

    AppContext& m_context;
    CategoryComboBox* m_channel = nullptr;
    CategoryComboBox* m_subChannel = nullptr;
    QPlainTextEdit* m_goodsIds = nullptr;
    QCheckBox* m_listAll = nullptr;
    QCheckBox* m_timedBox = nullptr;
    QLineEdit* m_interval = nullptr;
    QPushButton* m_queryButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    ImageGrid* m_grid = nullptr;
    QMenu* m_menu = nullptr;
    TimedQuery* m_timedQuery = nullptr;
    PictureLoader* m_pictures = nullptr;
    ActivityAlertSound* m_sound = nullptr;
    MessageSink m_messageSink;

    JobGeneration m_generation;
    std::shared_ptr<Relay> m_relay;
    std::unique_ptr<ActivityRankFinder> m_finder; // last: stopped and joined first
};

} // namespace shangque
