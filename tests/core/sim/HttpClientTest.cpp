/*
 * Drives the HTTP client's fetch forms against the simulated server of SimTest. Its echo endpoint
 * reports method, body and headers as JSON, its cookie and redirect endpoints answer with
 * Set-Cookie lines or a Location, and Sim().Requests() records what reached it. The tests pin
 * which default header lines each form adds, how cookies from an answer merge into the request and
 * the shared cookie store, redirect following, proxy credentials, connection reuse and body
 * decoding. ProxySettings is set and cleared within the tests that rely on it.
 */
#include "SimFixture.h"

#include "web/Announcement.h"
#include "web/CookieJar.h"
#include "web/HttpClient.h"

#include <map>

namespace shangque::test {
namespace {

// Names the three entry points so that one case table can drive them all.
enum class Form { Fetch, Detached, Ex };

std::string Call(Form form, HttpRequest& request)
{
    switch (form) {
    case Form::Fetch:
        return HttpClient::Fetch(request);
    case Form::Detached:
        return HttpClient::FetchDetached(request);
    case Form::Ex:
        return HttpClient::FetchEx(request);
    }
    // Reached only for a value outside the enum; it stands for an empty body.
    return {};
}

using HeaderMap = std::map<std::string, std::string>;

// The request headers the echo endpoint saw, without the ones the transport adds by itself; a name
// sent twice shows up as "DUPLICATE".
HeaderMap SentHeaders(const nlohmann::json& echo)
{
    HeaderMap sent;
    for (const auto& [name, values] : echo["headers"].items()) {
        if (name == "Host" || name == "Content-Length")
            continue;
        // The echo lists each header's values as an array: one value is kept as sent, and more
        // than one collapses to "DUPLICATE" so a case notices a header sent twice.
        sent[name] = values.size() == 1 ? values[0].get<std::string>() : "DUPLICATE";
    }
    return sent;
}

class HttpClientTest : public SimTest {};

TEST_F(HttpClientTest, EachFormSendsExactlyItsHeaderLines)
{
    // Fetch and FetchDetached send the first agent string, FetchEx the second.
    const std::string ie9 = "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)";
    const std::string ie4 = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
    const std::string form = "application/x-www-form-urlencoded";
    const std::string url = Url("/__echo/h?q=1");
    struct Case {
        const char* what;
        Form form;
        std::string method;
        int methodCode;
        std::string headers;
        std::string body;
        std::string expectedMethod;
        HeaderMap expected;
    };
    // With no header text, Fetch adds five default lines, and any line of its own drops all of
    // them. A line without a colon is skipped, and a later "x-one" replaces "X-One" under the
    // later spelling. Text with a bare LF sends no own lines and no defaults. FetchEx instead
    // fills in defaults only for names not given, matching names regardless of case, and trims
    // value spaces ("X-Token:  abc " gives "abc"). Method code 1 gives POST there, while 0 and 7
    // give GET.
    const Case cases[] = {
        {"Fetch defaults", Form::Fetch, "", 0, "", "", "GET",
         {{"Referer", url}, {"Accept", "*/*"}, {"Accept-Language", "zh-cn"}, {"User-Agent", ie9}, {"Content-Type", form}}},
        {"Fetch lower-case post", Form::Fetch, "post", 0, "", "a=1", "POST",
         {{"Referer", url}, {"Accept", "*/*"}, {"Accept-Language", "zh-cn"}, {"User-Agent", ie9}, {"Content-Type", form}}},
        {"Fetch own headers get no defaults", Form::Fetch, "get", 0,
         "Accept:application/json, text/javascript, */*; q=0.01", "", "GET",
         {{"Accept", "application/json, text/javascript, */*; q=0.01"}}},
        {"Fetch header lines, later name wins, colons kept", Form::Fetch, "", 0,
         "Referer: http://a:8/b\r\nX-One: 1\r\nbroken line\r\nx-one: 2", "", "GET",
         {{"Referer", "http://a:8/b"}, {"x-one", "2"}}},
        {"Fetch never sends a line that a bare line feed would split", Form::Fetch, "", 0, "X-A: 1\nX-B: 2", "",
         "GET", {}},
        {"FetchDetached defaults", Form::Detached, "", 0, "", "", "GET",
         {{"Referer", url}, {"Accept", "*/*"}, {"Accept-Language", "zh-cn"}, {"User-Agent", ie9}, {"Content-Type", form}}},
        {"FetchEx empty", Form::Ex, "", 0, "", "", "GET",
         {{"Referer", url}, {"Accept", "*/*"}, {"Accept-Language", "zh-cn"}, {"User-Agent", ie4}, {"Content-Type", form}}},
        {"FetchEx one Accept line", Form::Ex, "", 1, "Accept: application/json", "{}", "POST",
         {{"Referer", url},
          {"Accept", "application/json"},
          {"Accept-Language", "zh-cn"},
          {"User-Agent", ie4},
          {"Content-Type", form}}},
        {"FetchEx lower-case names keep their values", Form::Ex, "", 0, "accept: application/json\r\nuser-agent: me",
         "", "GET",
         {{"accept", "application/json"},
          {"user-agent", "me"},
          {"Referer", url},
          {"Accept-Language", "zh-cn"},
          {"Content-Type", form}}},
        {"FetchEx another name", Form::Ex, "", 7, "X-Token:  abc ", "", "GET",
         {{"X-Token", "abc"},
          {"Referer", url},
          {"Accept", "*/*"},
          {"Accept-Language", "zh-cn"},
          {"User-Agent", ie4},
          {"Content-Type", form}}},
    };
    for (const auto& c : cases) {
        HttpRequest request;
        request.url = url;
        request.method = c.method;
        request.method_code = c.methodCode;
        request.headers = c.headers;
        request.body_text = c.body;
        // Echoed parses the body as JSON; a failed call leaves a non-object, and request.error's
        // message is printed with it.
        const auto echo = Echoed(Call(c.form, request));
        ASSERT_TRUE(echo.is_object()) << c.what << ": " << request.error.message;
        EXPECT_EQ(echo["method"], c.expectedMethod) << c.what;
        EXPECT_EQ(echo["body"], c.body) << c.what;
        EXPECT_EQ(SentHeaders(echo), c.expected) << c.what;
        // The check that the method was written back into the request, upper-cased, is made for
        // Fetch and FetchDetached only.
        if (c.form != Form::Ex) {
            EXPECT_EQ(request.method, c.expectedMethod) << c.what;
        }
        EXPECT_EQ(request.status, 200) << c.what;
        EXPECT_TRUE(request.error.ok()) << c.what;
    }
}

TEST_F(HttpClientTest, BodyBytesWinOverBodyTextAndHeadSendsNone)
{
    // With body_bytes set beside body_text, the echo shows that the bytes went out.
    HttpRequest post{.url = Url("/__echo"), .method = "PUT", .body_text = "text"};
    post.body_bytes = "bytes";
    const auto echo = Echoed(HttpClient::Fetch(post));
    EXPECT_EQ(echo["method"], "PUT");
    EXPECT_EQ(echo["body"], "bytes");

    // Method code 2 sends HEAD, so the reply carries no body and FetchEx returns "" while the
    // status is still 200.
    HttpRequest head{.url = Url("/__echo"), .method_code = 2};
    EXPECT_EQ(HttpClient::FetchEx(head), "");
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.error.ok());
}

TEST_F(HttpClientTest, SetCookieLinesInBothStyles)
{
    // Each set parameter makes the endpoint send one Set-Cookie line, and the endpoint's body is
    // the Cookie header it received.
    const std::string url = Url("/__cookies?set=a%3D1%3B%20path%3D%2F&set=b%3D2%3B%20HttpOnly&set=c%3D3");
    HttpRequest fetch{.url = url, .cookies = "z=9"};
    HttpClient::FetchDetached(fetch);
    // In FetchDetached style each pair ends in "; ", and the new pairs are appended after the sent
    // cookies with a closing ";".
    EXPECT_EQ(fetch.set_cookies, "a=1; b=2; c=3; ");
    EXPECT_EQ(fetch.cookies, "z=9; a=1; b=2; c=3;");

    HttpRequest ex{.url = url, .cookies = "z=9"};
    const std::string sent = HttpClient::FetchEx(ex);
    EXPECT_EQ(sent, "z=9");
    // FetchEx joins pairs with "; " and no trailing mark, puts the new cookies before the old
    // ones, and keeps attributes such as HttpOnly only in the raw headers.
    EXPECT_EQ(ex.set_cookies, "a=1; b=2; c=3");
    EXPECT_EQ(ex.cookies, "a=1; b=2; c=3; z=9");
    EXPECT_NE(ex.response_headers.find("Set-Cookie: b=2; HttpOnly\r\n"), std::string::npos);

    // With merge_cookies off, the request's cookies stay as they were sent.
    HttpRequest keep{.url = url, .cookies = "z=9", .merge_cookies = false};
    HttpClient::FetchEx(keep);
    EXPECT_EQ(keep.cookies, "z=9");
}

TEST_F(HttpClientTest, FetchKeepsTheCookieStoreInStep)
{
    // A login in the browser left cookies for the registrable domain; Fetch sends them even with
    // empty cookies, and the caller's values win.
    CookieJar::StoreWrite("127.0.0.1", "PASS_ID=p1; old=1");
    // The caller's PASS_ID replaces the stored p1 in what is sent. The answer sets new=2 and
    // old=deleted, and the "deleted" value drops old from both the request and the store.
    HttpRequest first{.url = Url("/__cookies?set=new%3D2&set=old%3Ddeleted"), .cookies = "PASS_ID=mine"};
    EXPECT_EQ(HttpClient::Fetch(first), "PASS_ID=mine; old=1;");
    EXPECT_EQ(first.cookies, "PASS_ID=mine; new=2;");
    EXPECT_EQ(CookieJar::StoreRead("127.0.0.1"), "PASS_ID=mine; new=2"); // the deleted cookie left the store

    // A request with no cookies of its own still sends what the store holds for the domain.
    HttpRequest second{.url = Url("/__cookies")};
    EXPECT_EQ(HttpClient::Fetch(second), "PASS_ID=mine; new=2;");

    // FetchDetached and FetchEx neither read nor write the store
    HttpRequest detached{.url = Url("/__cookies?set=d%3D4")};
    EXPECT_EQ(HttpClient::FetchDetached(detached), "");
    HttpRequest ex{.url = Url("/__cookies?set=e%3D5")};
    EXPECT_EQ(HttpClient::FetchEx(ex), "");
    EXPECT_EQ(CookieJar::StoreRead("127.0.0.1"), "PASS_ID=mine; new=2");
}

TEST_F(HttpClientTest, RedirectsFollowedOrReported)
{
    // The redirect is followed to its target, and the echo reports the final path.
    HttpRequest follow{.url = Url("/__redirect?to=/__echo/after")};
    const auto echo = Echoed(HttpClient::Fetch(follow));
    EXPECT_EQ(echo["path"], "/__echo/after");
    EXPECT_EQ(follow.status, 200);
    // the final answer names no Location: the whole header text stands in
    EXPECT_EQ(follow.location, follow.response_headers);
    EXPECT_NE(follow.location.find("Content-Type: application/json"), std::string::npos);
    EXPECT_EQ(follow.set_cookies, ""); // cookies of the final answer only

    // With no_redirect, the 302 answer's own body, Location and cookies are returned instead.
    HttpRequest stay{.url = Url("/__redirect?to=/__echo/after"), .no_redirect = true};
    EXPECT_EQ(HttpClient::Fetch(stay), "moved");
    EXPECT_EQ(stay.location, "/__echo/after");
    EXPECT_EQ(stay.status, 302);
    EXPECT_EQ(stay.set_cookies, "hop=1; ");
    EXPECT_TRUE(stay.error.ok());

    // FetchEx reports the redirect too, leaving the Location line in the raw response headers.
    HttpRequest ex{.url = Url("/__redirect"), .no_redirect = true};
    HttpClient::FetchEx(ex);
    EXPECT_EQ(ex.status, 302);
    EXPECT_NE(ex.response_headers.find("Location: /__echo\r\n"), std::string::npos);
}

TEST_F(HttpClientTest, ProxyGetsBasicCredentialsAndTheServerDoesNot)
{
    // The password holds a colon, which is sent unchanged inside the Basic credentials.
    HttpRequest ex{.url = "http://proxied.invalid/x", .proxy = Sim().BaseUrl(), .proxy_user = "user",
                   .proxy_password = "pa:ss"};
    EXPECT_EQ(HttpClient::FetchEx(ex), "via proxy");

    // A request that names no proxy of its own takes the program-wide ProxySettings.
    ProxySettings::Set({Sim().BaseUrl(), "u2", "secret"});
    HttpRequest fetch{.url = "http://proxied.invalid/y"};
    EXPECT_EQ(HttpClient::Fetch(fetch), "via proxy");
    ProxySettings::Clear();

    // proxy_auth 2 sends no Proxy-Authorization even though a user is given.
    HttpRequest noAuth{.url = "http://proxied.invalid/z", .proxy = Sim().BaseUrl(), .proxy_user = "user",
                       .proxy_auth = 2};
    HttpClient::FetchEx(noAuth);

    HttpRequest direct{.url = Url("/__echo")};
    HttpClient::Fetch(direct);

    // Proxied requests show the full URL as their path, the direct one only the path, and the
    // credentials reach only the proxy.
    const auto requests = Sim().Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].path, "http://proxied.invalid/x");
    EXPECT_EQ(requests[0].Header("Proxy-Authorization"), "Basic dXNlcjpwYTpzcw=="); // user:pa:ss
    EXPECT_EQ(requests[1].Header("Proxy-Authorization"), "Basic dTI6c2VjcmV0");     // u2:secret
    EXPECT_EQ(requests[2].HeaderCount("Proxy-Authorization"), 0);
    EXPECT_EQ(requests[3].HeaderCount("Proxy-Authorization"), 0);
    EXPECT_EQ(requests[3].path, "/__echo");
}

// The program's proxy reaches every request: FetchEx (what the rank finders use) too, unless the call
// names a proxy of its own.
TEST_F(HttpClientTest, TheProgramsProxyCarriesFetchExToo)
{
    // FetchEx and FetchText naming no proxy go through the program-wide one.
    ProxySettings::Set({Sim().BaseUrl(), "u3", "pw3"});
    HttpRequest ex{.url = "http://proxied.invalid/ex"};
    EXPECT_EQ(HttpClient::FetchEx(ex), "via proxy");
    HttpRequest text{.url = "http://proxied.invalid/text"};
    EXPECT_EQ(HttpClient::FetchText(text), "via proxy");
    ProxySettings::Clear();
    // After Clear, the request goes straight to the made-up host and never reaches Sim, so only
    // two requests are recorded; the timeout bounds the wait.
    HttpRequest direct{.url = "http://proxied.invalid/direct", .timeout_seconds = 5};
    HttpClient::FetchEx(direct);
    EXPECT_TRUE(direct.error.failed()); // no proxy any more: the made-up host does not resolve

    const auto requests = Sim().Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "http://proxied.invalid/ex");
    EXPECT_EQ(requests[0].Header("Proxy-Authorization"), "Basic dTM6cHcz"); // u3:pw3, to the proxy only
    EXPECT_EQ(requests[1].path, "http://proxied.invalid/text");
}

TEST_F(HttpClientTest, ConsecutiveRequestsReuseOneConnectionUnlessToldNot)
{
    // Requests in a row keep one connection, seen as one client port, while fresh_connection opens
    // a new one each time, so those ports differ.
    for (int i = 0; i < 3; ++i)
        HttpClient::FetchEx(HttpRequest{.url = Url("/__echo/shared")});
    for (int i = 0; i < 2; ++i)
        HttpClient::FetchEx(HttpRequest{.url = Url("/__echo/fresh"), .fresh_connection = true});
    const auto shared = Sim().RequestsTo("/__echo/shared");
    const auto fresh = Sim().RequestsTo("/__echo/fresh");
    ASSERT_EQ(shared.size(), 3u);
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(shared[0].remote_port, shared[1].remote_port);
    EXPECT_EQ(shared[1].remote_port, shared[2].remote_port);
    EXPECT_NE(fresh[0].remote_port, fresh[1].remote_port);
}

TEST_F(HttpClientTest, TextFormsDecodeTheBody)
{
    // Hosts::Override points the announcement host at Sim. FetchAnsi returns the body as UTF-8
    // text, and LoadAnnouncement yields the same text.
    Hosts::Override("announcement", Sim().BaseUrl());
    HttpRequest ansi{.url = Url(kAnnouncementPath)};
    const std::string text = HttpClient::FetchAnsi(ansi);
    EXPECT_EQ(text.rfind("欢迎使用商鹊", 0), 0u) << text;
    EXPECT_EQ(LoadAnnouncement(), text);

    // The Garbage fault makes the endpoint answer with invalid bytes, and FetchText still returns
    // text instead of failing.
    Sim().SetFault("/__echo/bad", {SimFaultKind::Garbage});
    const std::string repaired = HttpClient::FetchText(HttpRequest{.url = Url("/__echo/bad")});
    EXPECT_FALSE(repaired.empty());
    EXPECT_NE(repaired.find("\xEF\xBF\xBD"), std::string::npos); // invalid bytes became U+FFFD
}

} // namespace
} // namespace shangque::test
