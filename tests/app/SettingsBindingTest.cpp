#include "AppTestFixture.h"
#include "frame/SettingsBinding.h"
#include "store/SettingsFile.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace shangque::test {

namespace {

// A window with one control of each kind, in a nested widget (as on a tab page or in a group box).
struct Form {
    QWidget window;
    QLineEdit* line;
    QLineEdit* password;
    QPlainTextEdit* keywords;
    QTextEdit* notes;
    QComboBox* shops;
    QComboBox* editableCombo;

    Form()
    {
        auto* group = new QWidget(&window);
        (new QVBoxLayout(&window))->addWidget(group);
        line = Add<QLineEdit>(group, "编辑框9测试9单行");
        line->setText(QStringLiteral("默认"));
        password = Add<QLineEdit>(group, "编辑框9测试9密码");
        password->setEchoMode(QLineEdit::Password);
        keywords = Add<QPlainTextEdit>(group, "编辑框9测试9关键词");
        notes = Add<QTextEdit>(group, "编辑框9测试9备注");
        shops = Add<QComboBox>(group, "组合框9测试9店铺");
        editableCombo = Add<QComboBox>(group, "组合框9测试9可编辑");
        editableCombo->setEditable(true);
    }

    template <typename T> T* Add(QWidget* parent, const char* name)
    {
        auto* control = new T(parent);
        control->setObjectName(QString::fromUtf8(name));
        return control;
    }
};

} // namespace

TEST_F(AppTest, SettingsRoundTripThroughAFreshWindow)
{
    const QString path = QString::fromStdString((m_dir.path() / "data" / "setsoft.ini").string());
    {
        Form form;
        form.line->setText(QStringLiteral("店铺 123"));
        form.password->setText(QStringLiteral("secret-pw"));
        form.keywords->setPlainText(QStringLiteral("女鞋\n凉鞋\n\n拖鞋"));
        form.notes->setPlainText(QStringLiteral("a\nb"));
        form.shops->addItem(QStringLiteral("店一"), 101);
        form.shops->addItem(QStringLiteral("店二"), 202);
        form.shops->setCurrentIndex(1);
        form.editableCombo->addItem(QStringLiteral("x"), 1);
        form.editableCombo->setEditText(QStringLiteral("自己输入"));
        ASSERT_TRUE(SettingsBinding::SaveWindow(&form.window, true, {}, path)); // creates the data folder
    }
    SettingsFile file(path.toStdString());
    ASSERT_TRUE(file.Load());
    EXPECT_EQ(file.Get("编辑框", "编辑框9测试9关键词"), "女鞋><br><凉鞋><br><><br><拖鞋");
    EXPECT_FALSE(file.Has("编辑框", "编辑框9测试9密码"));
    EXPECT_EQ(file.Get("组合框", "组合框9测试9店铺"), "店一<|>101<||>店二<|>202<||>1<|>店二");
    EXPECT_EQ(file.ToText().find("secret-pw"), std::string::npos);

    Form again;
    SettingsBinding::RestoreWindow(&again.window, true, path);
    EXPECT_EQ(again.line->text(), QStringLiteral("店铺 123"));
    EXPECT_EQ(again.password->text(), QString());
    EXPECT_EQ(again.keywords->toPlainText(), QStringLiteral("女鞋\n凉鞋\n\n拖鞋"));
    EXPECT_EQ(again.notes->toPlainText(), QStringLiteral("a\nb"));
    ASSERT_EQ(again.shops->count(), 2);
    EXPECT_EQ(again.shops->itemText(1), QStringLiteral("店二"));
    EXPECT_EQ(again.shops->itemData(1).toLongLong(), 202);
    EXPECT_EQ(again.shops->currentIndex(), 1);
    EXPECT_EQ(again.editableCombo->currentText(), QStringLiteral("自己输入"));
}

TEST_F(AppTest, SettingsRulesForEmptyTextsCombosExclusionsAndOtherWindows)
{
    const QString path = QString::fromStdString((m_dir.path() / "setsoft.ini").string());
    {
        SettingsFile seeded(path.toStdString());
        seeded.Set("hosts", "merchant", "https://127.0.0.1:1");
        seeded.Set("编辑框", "编辑框9测试9密码", "kept-by-an-old-version");
        ASSERT_TRUE(seeded.Save());
    }
    Form form;
    form.line->clear(); // cleared by the user: saved empty
    form.keywords->setPlainText(QStringLiteral("excluded"));
    auto* dialog = new QDialog(&form.window); // a window of its own, parented to the form
    auto* foreign = form.Add<QLineEdit>(dialog, "编辑框9对话框9文本");
    foreign->setText(QStringLiteral("dialog text"));
    ASSERT_TRUE(SettingsBinding::SaveWindow(&form.window, false, QStringLiteral("a|编辑框9测试9关键词"), path));

    SettingsFile file(path.toStdString());
    ASSERT_TRUE(file.Load());
    EXPECT_TRUE(file.Has("编辑框", "编辑框9测试9单行"));
    EXPECT_FALSE(file.Has("编辑框", "编辑框9测试9关键词")); // excluded by name
    EXPECT_FALSE(file.Has("编辑框", "编辑框9对话框9文本")); // the dialog saves its own controls
    EXPECT_FALSE(file.Has("编辑框", "编辑框9测试9密码"));   // an old password value is removed
    EXPECT_FALSE(file.Has("组合框", "组合框9测试9店铺"));   // combos only when asked
    EXPECT_EQ(file.Get("hosts", "merchant"), "https://127.0.0.1:1");

    Form again; // design-time text "默认" comes back for the box saved empty
    again.shops->addItem(QStringLiteral("设计"), 7);
    SettingsBinding::RestoreWindow(&again.window, true, path);
    EXPECT_EQ(again.line->text(), QStringLiteral("默认"));
    EXPECT_EQ(again.shops->count(), 1); // nothing saved for it: it stays as designed
}

namespace {

// Every edit box the pages create (on every tab, in every group) that the user can type into.
QList<QWidget*> TypableEditBoxes(MainWindow& window)
{
    QList<QWidget*> boxes;
    for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
        if (!edit->objectName().isEmpty() && !edit->objectName().startsWith("qt_") && !edit->isReadOnly() &&
            edit->echoMode() == QLineEdit::Normal && !qobject_cast<QComboBox*>(edit->parentWidget()) &&
            edit->window() == &window)
            boxes.append(edit);
    }
    for (QPlainTextEdit* edit : window.findChildren<QPlainTextEdit*>()) {
        if (!edit->objectName().isEmpty() && !edit->isReadOnly() && edit->window() == &window)
            boxes.append(edit);
    }
    return boxes;
}

void Type(QWidget* box, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setText(text);
    else
        qobject_cast<QPlainTextEdit*>(box)->setPlainText(text);
}

QString TextOf(QWidget* box)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->text();
    return qobject_cast<QPlainTextEdit*>(box)->toPlainText();
}

} // namespace

TEST_F(AppTest, TypedTextSurvivesARestartOfTheMainWindow)
{
    // What the user typed anywhere in the window comes back when the next window is created.
    QStringList names;
    {
        auto window = NewMainWindow();
        for (QWidget* box : TypableEditBoxes(*window)) {
            const bool multiLine = qobject_cast<QPlainTextEdit*>(box) != nullptr;
            Type(box, "typed " + box->objectName() + (multiLine ? "\n第二行\n第三行" : ""));
            names.append(box->objectName());
        }
        auto* combo = new QComboBox(window->tabs()->widget(9));
        combo->setObjectName(QStringLiteral("组合框9测试9重启"));
        combo->addItem(QStringLiteral("店A"), 11);
        combo->addItem(QStringLiteral("店B"), 22);
        combo->setCurrentIndex(1);
        window->close(); // the close box saves
    }
    EXPECT_FALSE(names.isEmpty()); // the tab pages have edit boxes
    EXPECT_TRUE(std::filesystem::exists(m_dir.path() / "data" / "setsoft.ini"));

    auto window = NewMainWindow(); // restores while it is created
    QStringList restored;
    for (QWidget* box : TypableEditBoxes(*window)) {
        if (!names.contains(box->objectName()))
            continue;
        restored.append(box->objectName());
        const bool multiLine = qobject_cast<QPlainTextEdit*>(box) != nullptr;
        EXPECT_EQ(TextOf(box), "typed " + box->objectName() + (multiLine ? "\n第二行\n第三行" : ""))
            << box->objectName().toStdString();
    }
    EXPECT_EQ(restored, names);

    // Controls made later (combo boxes filled at run time) come back through the same restore.
    auto* combo = new QComboBox(window->tabs()->widget(9));
    combo->setObjectName(QStringLiteral("组合框9测试9重启"));
    SettingsBinding::RestoreWindow(window.get(), true);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("店B"));
    EXPECT_EQ(combo->itemData(0).toLongLong(), 11);
}

} // namespace shangque::test
