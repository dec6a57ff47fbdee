#pragma once
// Shared by the tests of the tabs "类目排名" and "活动排名": the test program's simulator with the public
// API and mobile web hosts on it, and a screenshot helper.
#include "AppSimTestFixture.h"
#include "widgets/ImageGrid.h"

#include <QDir>
#include <QWidget>

namespace shangque::test {

// Saves a picture of the widget as NAME.png into $SHANGQUE_SCREENSHOT_DIR when that is set.
inline void SaveScreenshot(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("SHANGQUE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget->grab().save(folder + "/" + name + ".png");
}

inline bool HasPicture(ImageGrid* grid, int row, int column)
{
    const auto* cell = grid->gridModel()->CellAt(row, column);
    return cell && !cell->picture.isNull();
}

inline QColor TextColor(ImageGrid* grid, int row, int column)
{
    const auto* cell = grid->gridModel()->CellAt(row, column);
    return cell ? cell->color : QColor();
}

class RankPageTest : public AppSimTest {
protected:
    std::vector<std::string> SimHostKeys() const override { return { "public_api", "mobile_web" }; }
    void SetUp() override
    {
        AppSimTest::SetUp();
        m_context.settingsPath = QString::fromStdString((m_dir.path() / "setsoft.ini").string());
    }
};

} // namespace shangque::test
