// The window "代理设置" on the start page: what the merchant saves reaches the settings file (address and
// user), the secret store (password) and every later request; a bad address or an unreadable settings
// file saves nothing.
#include "AppTestFixture.h"
#include "frame/ProxyDialog.h"
#include "frame/StartPage.h"
#include "store/SettingsFile.h"
#include "web/PasswordKeychain.h"
#include "web/ProxySettings.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace shangque::test {
namespace {

class ProxyDialogTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        PasswordKeychain::SetStoreForTesting(&m_store);
    }
    void TearDown() override
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget))
                box->close();
        PasswordKeychain::SetStoreForTesting(nullptr);
        ProxySettings::Clear();
        AppTest::TearDown();
    }

    ProxyDialog* OpenFromStartPage(MainWindow& window)
    {
        window.startPage()->proxyButton()->click();
        return window.findChild<ProxyDialog*>();
    }

    SecretStoreForTesting m_store;
};

TEST_F(ProxyDialogTest, SavedProxyCarriesLaterRequestsAndComesBackAtTheNextStart)
{
    {
        auto window = NewMainWindow();
        ProxyDialog* dialog = OpenFromStartPage(*window);
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->addressBox(), QStringLiteral("127.0.0.1:8888"));
        QTest::keyClicks(dialog->userBox(), QStringLiteral("bob"));
        QTest::keyClicks(dialog->passwordBox(), QStringLiteral("hunter2"));
        ASSERT_TRUE(dialog->Save());
        EXPECT_EQ(ProxySettings::Get(), (ProxyConfig{"127.0.0.1:8888", "bob", "hunter2"}));
        EXPECT_EQ(m_store.entries[QString::fromUtf8(ProxyDialog::kPasswordKey)], QStringLiteral("hunter2"));
        window->close();
    }
    SettingsFile file(SettingsFile::DefaultPath());
    ASSERT_TRUE(file.Load());
    EXPECT_EQ(file.Get("proxy", "address"), "127.0.0.1:8888");
    EXPECT_EQ(file.Get("proxy", "user"), "bob");
    EXPECT_EQ(file.ToText().find("hunter2"), std::string::npos); // the password is never in the file

    ProxySettings::Clear();
    auto window = NewMainWindow(); // a new start reads it back, the password from the secret store
    EXPECT_EQ(ProxySettings::Get().address, "127.0.0.1:8888");
    ASSERT_TRUE(QTest::qWaitFor([] { return ProxySettings::Get().password == "hunter2"; }, 5000));
    EXPECT_EQ(ProxySettings::Get().user, "bob");
}

TEST_F(ProxyDialogTest, ABadAddressOrAnUnreadableSettingsFileSavesNothing)
{
    auto window = NewMainWindow();
    ProxyDialog* dialog = OpenFromStartPage(*window);
    ASSERT_NE(dialog, nullptr);
    QStringList messages;
    QObject::connect(dialog, &ProxyDialog::messageShown, [&messages](const QString& text) { messages << text; });
    QTest::keyClicks(dialog->addressBox(), QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(dialog->Save());
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(ProxyDialog::kBadAddressMessage)});
    EXPECT_TRUE(ProxySettings::Get().address.empty());

    // the settings file is a folder here: it cannot be read, so it is not written over
    std::filesystem::remove_all(SettingsFile::DefaultPath());
    std::filesystem::create_directories(SettingsFile::DefaultPath());
    dialog->addressBox()->setText(QStringLiteral("127.0.0.1:8888"));
    EXPECT_FALSE(dialog->Save());
    EXPECT_EQ(messages.last(), QString::fromUtf8(ProxyDialog::kUnreadableSettingsMessage));
    EXPECT_TRUE(ProxySettings::Get().address.empty());
    std::filesystem::remove_all(SettingsFile::DefaultPath());
}

} // namespace
} // namespace shangque::test
