/*
 * Checks AppOptions::Parse against a table of command lines. Each line either parses or fails with
 * a message that contains the expected fragment, and an accepted line fills dataDir, hosts and
 * startupTime.
 */
#include "frame/AppOptions.h"
#include "web/Hosts.h"

#include <gtest/gtest.h>

namespace shangque::test {

TEST(AppOptions, ReadsTheCommandLineOrSaysWhatIsWrong)
{
    struct Case {
        QStringList args;
        QString error; // empty: accepted
    };
    // The accepted forms include --host with a separate value and "--host=KEY=URL" with an empty
    // URL. The refusals cover an unknown key, a missing '=', a non-http scheme, a missing value,
    // an unknown option and a stray argument.
    const Case cases[] = {
        {{"shangque"}, ""},
        {{"shangque", "--data-dir", "/tmp/x", "--host", "merchant=http://127.0.0.1:1", "--host=statistics="}, ""},
        {{"shangque", "--host", "no_such=http://127.0.0.1"}, "unknown host key 'no_such'"},
        {{"shangque", "--host", "merchant"}, "option --host needs KEY=URL"},
        {{"shangque", "--host", "merchant=ftp://x"}, "is not an http or https URL"},
        {{"shangque", "--data-dir"}, "data-dir"},
        {{"shangque", "--bogus"}, "bogus"},
        {{"shangque", "stray"}, "unexpected argument 'stray'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        AppOptions options;
        QString error;
        const bool ok = AppOptions::Parse(c.args, options, error);
        // The error text is printed on a mismatch, so a failing case shows why.
        EXPECT_EQ(ok, c.error.isEmpty()) << error.toStdString();
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
        }
    }
    AppOptions options;
    QString error;
    ASSERT_TRUE(AppOptions::Parse({"shangque", "--data-dir", "/tmp/x", "--host", "merchant=http://127.0.0.1:1"},
                                  options, error));
    EXPECT_EQ(options.dataDir, QStringLiteral("/tmp/x"));
    ASSERT_EQ(options.hosts.size(), 1u);
    EXPECT_EQ(options.hosts[0].second, QStringLiteral("http://127.0.0.1:1"));
    EXPECT_FALSE(options.startupTime);
    // The same options object is parsed again, and the flag alone turns startupTime on.
    ASSERT_TRUE(AppOptions::Parse({"shangque", "--startup-time"}, options, error));
    EXPECT_TRUE(options.startupTime);
}

} // namespace shangque::test
