#include "web/HttpClient.h"

#include <gtest/gtest.h>

namespace shangque {
namespace {

TEST(HttpHeaders, DefaultBlockNamesTheUrlAndEndsWithoutLineBreak)
{
    EXPECT_EQ(HttpClient::DefaultHeaderBlock("http://h/p?q=1"),
              "Referer: http://h/p?q=1\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
              "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)\r\n"
              "Content-Type: application/x-www-form-urlencoded");
}

TEST(HttpHeaders, CompletionAddsOnlyMissingLines)
{
    const std::string tail = "\r\nAccept-Language: zh-cn\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"
                             "\r\nContent-Type: application/x-www-form-urlencoded";
    struct Case {
        std::string given;
        std::string expected;
    };
    const Case cases[] = {
        {"", "Accept: */*\r\nReferer: U" + tail},
        {"Accept: application/json", "Accept: application/json\r\nReferer: U" + tail},
        {"X-A: 1", "X-A: 1\r\nAccept: */*\r\nReferer: U" + tail},
        {"Referer: R\r\nAccept: */*\r\nAccept-Language: en\r\nUser-Agent: me\r\nContent-Type: text/plain",
         "Referer: R\r\nAccept: */*\r\nAccept-Language: en\r\nUser-Agent: me\r\nContent-Type: text/plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HttpClient::CompleteHeaders(c.given, "U"), c.expected) << c.given;
}

TEST(HttpHeaders, BlockSplitsAtTheFirstColonOnly)
{
    using Lines = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(HttpClient::SplitHeaderBlock("Referer: http://a:8/b\r\nnocolon\r\nX:1"),
              (Lines{{"Referer", " http://a:8/b"}, {"X", "1"}}));
    EXPECT_EQ(HttpClient::SplitHeaderBlock("Accept:application/json"), (Lines{{"Accept", "application/json"}}));
    EXPECT_EQ(HttpClient::SplitHeaderBlock("no header"), Lines{});
}

TEST(HttpHeaders, TimeoutRule)
{
    const std::pair<int, int> cases[] = {{-1, -1}, {0, 15000}, {-5, 15000}, {3, 3000}, {10, 10000}};
    for (const auto& [seconds, ms] : cases)
        EXPECT_EQ(HttpClient::TimeoutMilliseconds(seconds), ms) << seconds;
}

} // namespace
} // namespace shangque
