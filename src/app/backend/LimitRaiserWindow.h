#pragma once
// The limit-raising window of the promotion page: two tables ("搜索", "场景") of every plan with today's
// figures, and a timed run that raises each ticked kind's plan limits to today's spend plus the typed amount
// (LimitRaiser on a worker; the window only shows what it reports). "开始" checks the boxes and starts the
// run, "停止" ends its wait at once, "刷新" reads the tables again (disabled during a pass), "隐藏" hides
// the window while a run goes on; closing the window stops the run. The boxes are taken when their editing
// ends (Enter or leaving the box), never half typed. A run stays with the shop logged in at "开始"; when it
// stops for any reason but "停止", an alert says so through the configured channels. One window per program:
//
//   LimitRaiserWindow::Open(context, mainWindow);   // creates it, or shows and raises the one there is
//
// runningChanged tells the promotion page when its button should read "正在运行".
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace shangque {

struct AppContext;
class LimitRaiser;
class ReportList;
struct PlanTable;
struct RaisePass;

class LimitRaiserWindow : public QWidget {
    Q_OBJECT
public:
    using MessageSink = std::function<void(const QString& text)>;

    LimitRaiserWindow(AppContext& context, QWidget* owner = nullptr);
    ~LimitRaiserWindow() override;

    // Creates the window (restoring its boxes) or raises the existing one; either way the tables are read.
    static LimitRaiserWindow* Open(AppContext& context, QWidget* owner);
    // The one window, if it exists.
    static LimitRaiserWindow* Existing();

    void SetMessageSink(MessageSink sink) { m_messageSink = std::move(sink); }

    QLineEdit* amountBox() const { return m_amount; }
    QLineEdit* intervalBox() const { return m_interval; }
    QCheckBox* searchBox() const { return m_search; }
    QCheckBox* sceneBox() const { return m_scene; }
    QLineEdit* ceilingBox() const { return m_ceiling; }
    QCheckBox* neverLowerBox() const { return m_neverLower; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* refreshButton() const { return m_refresh; }
    ReportList* table(int page) const { return page == 0 ? m_searchTable : m_sceneTable; }
    QTabWidget* tabs() const { return m_tabs; }
    QLabel* statusLabel() const { return m_status; }
    LimitRaiser& raiser() const { return *m_raiser; }
    // The run: from "开始" until its loop has ended.
    bool Running() const { return m_state != State::Idle; }

public slots:
    void StartRun();
    void StopRun();
    void Refresh();

signals:
    // True when a run starts, false when it has ended.
    void runningChanged(bool running);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class Relay;
    enum class State { Idle, Running, Stopping };

    void BuildControls();
    void PushInput();
    void Flush();
    void ShowTables(const PlanTable& search, const PlanTable& scene);
    void PassEnded(const RaisePass& pass);
    void LoopEnded(const QString& failure);
    void SetState(State state);
    void ShowMessage(const QString& text);

    AppContext& m_context;
    std::unique_ptr<LimitRaiser> m_raiser;
    std::shared_ptr<Relay> m_relay;
    State m_state = State::Idle;
    MessageSink m_messageSink;

    QLineEdit* m_amount = nullptr;
    QLineEdit* m_interval = nullptr;
    QCheckBox* m_search = nullptr;
    QCheckBox* m_scene = nullptr;
    QLineEdit* m_ceiling = nullptr;
    QCheckBox* m_neverLower = nullptr;
    QString m_runShopId; // the shop of the run, for the alert
    QString m_runShopName;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_hide = nullptr;
    QTabWidget* m_tabs = nullptr;
    ReportList* m_searchTable = nullptr;
    ReportList* m_sceneTable = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace shangque
