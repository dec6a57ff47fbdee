/*
 * Checks that the HTTP client turns each simulated fault and each transport failure into a defined
 * error kind, body and set of response fields, using the shared simulator from SimFixture. The
 * fault cases set a fault on one echo path and call both FetchEx and FetchText with the same
 * request. Other tests cover a stop token aborting a transfer already in flight and one not yet
 * sent, the simulator's admin endpoints, and announcement loading that gives an empty text without
 * a host or on error. The last test has several threads merging cookies into one shared
 * CookieText.
 */
#include "SimFixture.h"

#include "web/Announcement.h"
#include "web/CookieJar.h"
#include "web/CookieText.h"
#include "web/HttpClient.h"

#include <thread>

namespace shangque::test {
namespace {

class HttpFailureTest : public SimTest {};

TEST_F(HttpFailureTest, EveryFaultGivesAClearOutcome)
{
    struct Case {
        SimFault fault;
        HttpErrorKind kind;
        bool emptyBody;
        const char* bodyPart; // expected inside the body when not empty
    };
    // Failures below the HTTP layer (reset, timeout, stall, oversized body) expect an empty body
    // and an error kind. Answers that arrive but are malformed or carry platform error text expect
    // kind None, with the body handed through as it came.
    const Case cases[] = {
        {{SimFaultKind::Reset}, HttpErrorKind::Transport, true, ""},
        {{SimFaultKind::Timeout, 2500}, HttpErrorKind::Timeout, true, ""},
        {{SimFaultKind::Stall, 2500}, HttpErrorKind::Timeout, true, ""}, // silence after the first bytes
        {{SimFaultKind::HugeBody, 0, 4u << 20}, HttpErrorKind::TooLarge, true, ""},
        {{SimFaultKind::Http500}, HttpErrorKind::HttpStatus, false, "500 Internal Server Error"},
        {{SimFaultKind::Garbage}, HttpErrorKind::None, false, ""},
        {{SimFaultKind::TruncatedJson}, HttpErrorKind::None, false, R"({"method":"GET")"},
        {{SimFaultKind::Captcha}, HttpErrorKind::None, false, "请输入验证码"},
        {{SimFaultKind::LoginExpired}, HttpErrorKind::None, false, R"("error_code":40001,)"},
        {{SimFaultKind::Slow, 200}, HttpErrorKind::None, false, R"("path":"/__echo/f")"},
    };
    for (const auto& c : cases) {
        Sim().SetFault("/__echo/f", c.fault);
        // Both entry points must report the same outcome for the same fault.
        for (bool ex : {false, true}) {
            // The fields start as "stale", so a failure that leaves them empty shows the client
            // cleared them instead of keeping the caller's values.
            HttpRequest request{.url = Url("/__echo/f"), .set_cookies = "stale", .timeout_seconds = 1,
                                .response_headers = "stale"};
            // With the cap at 1u << 20 (1 MiB), the HugeBody case (4u << 20) is expected to end as
            // TooLarge with no body.
            request.max_body_bytes = 1u << 20;
            const std::string body = ex ? HttpClient::FetchEx(request) : HttpClient::FetchText(request);
            const char* name = SimFaultKindName(c.fault.kind);
            EXPECT_EQ(request.error.kind, c.kind) << name << (ex ? " FetchEx " : " Fetch ") << request.error.message;
            EXPECT_EQ(body.empty(), c.emptyBody) << name;
            // For cases with "" as bodyPart this always passes, because find("") returns 0; those
            // cases rest on the emptiness check alone.
            EXPECT_NE(body.find(c.bodyPart), std::string::npos) << name << ": " << body.substr(0, 200);
            if (c.emptyBody) {
                EXPECT_EQ(request.status, 0) << name;
                EXPECT_EQ(request.response_headers, "") << name;
                EXPECT_EQ(request.set_cookies, "") << name;
                EXPECT_FALSE(request.error.message.empty()) << name;
            }
        }
    }
    // After the faults are cleared, the same path answers normally, so no fault lingers in the
    // client.
    Sim().ClearFaults();
    HttpRequest after{.url = Url("/__echo/f")};
    EXPECT_FALSE(HttpClient::FetchText(after).empty());
    EXPECT_TRUE(after.error.ok());
}

TEST_F(HttpFailureTest, TransportErrorsAreTold)
{
    struct Case {
        std::string url;
        HttpErrorKind kind;
    };
    // A loopback port 1 is expected to refuse (Connect). Other schemes and unparsable text fail as
    // InvalidRequest. HTTPS against the plain simulator fails in Tls, and a 404 reports
    // HttpStatus.
    const Case cases[] = {
        {"http://127.0.0.1:1/x", HttpErrorKind::Connect},
        {"ftp://127.0.0.1/x", HttpErrorKind::InvalidRequest},
        {"file:///etc/passwd", HttpErrorKind::InvalidRequest},
        {"not a url", HttpErrorKind::InvalidRequest},
        {"https://127.0.0.1:" + std::to_string(Sim().Port()) + "/__echo", HttpErrorKind::Tls}, // plain server
        {Url("/__status?code=404"), HttpErrorKind::HttpStatus},
    };
    for (const auto& c : cases) {
        HttpRequest request{.url = c.url, .cookies = "keep=1", .timeout_seconds = 3};
        HttpClient::FetchDetached(request);
        EXPECT_EQ(request.error.kind, c.kind) << c.url << ": " << request.error.message;
        // The caller's "keep=1" comes back normalised to "keep=1;" even when the fetch fails.
        EXPECT_EQ(request.cookies, "keep=1;") << c.url; // the caller's cookies survive a failure
    }
    HttpRequest missing{.url = Url("/__status?code=404")};
    // The body of an error page is still returned, while the status and error.status both carry
    // 404.
    EXPECT_EQ(HttpClient::FetchEx(missing), "status 404"); // error pages come back as they are
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.error.status, 404);
}

TEST_F(HttpFailureTest, StopAbortsASlowTransfer)
{
    Sim().SetFault("/__echo/slow", {SimFaultKind::Slow, 20000});
    std::stop_source source;
    // The 30-second timeout is far beyond the 100 ms before the stop, so the expected kind is
    // Aborted, not Timeout.
    HttpRequest request{.url = Url("/__echo/slow"), .timeout_seconds = 30};
    request.stop = source.get_token();
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        source.request_stop();
    });
    const std::string body = HttpClient::Fetch(request);
    stopper.join();
    EXPECT_EQ(body, "");
    EXPECT_EQ(request.error.kind, HttpErrorKind::Aborted);

    // a job that is already stopping sends nothing
    Sim().ClearRequests();
    // The source is already stopped, so nothing should reach the simulator. Clearing its records
    // first makes the empty RequestsTo check meaningful.
    HttpRequest late{.url = Url("/__echo/late")};
    late.stop = source.get_token();
    HttpClient::FetchEx(late);
    EXPECT_EQ(late.error.kind, HttpErrorKind::Aborted);
    EXPECT_TRUE(Sim().RequestsTo("/__echo/late").empty());
}

TEST_F(HttpFailureTest, AdminEndpointSwitchesFaults)
{
    // An unknown fault kind is rejected with 400. kind=expired then makes /__status answer with
    // 40001 until /__sim/clear restores "status 200".
    HttpRequest bad{.url = Url("/__sim/fault?prefix=/__status&kind=bogus")};
    HttpClient::FetchEx(bad);
    EXPECT_EQ(bad.status, 400);

    HttpClient::FetchEx(HttpRequest{.url = Url("/__sim/fault?prefix=/__status&kind=expired")});
    EXPECT_NE(HttpClient::FetchText(HttpRequest{.url = Url("/__status")}).find("40001"), std::string::npos);
    HttpClient::FetchEx(HttpRequest{.url = Url("/__sim/clear")});
    EXPECT_EQ(HttpClient::FetchText(HttpRequest{.url = Url("/__status")}), "status 200");
}

TEST_F(HttpFailureTest, AnnouncementIsEmptyWithoutHostOrOnError)
{
    // Until Hosts::Override sets an announcement host, loading returns empty without any request
    // being recorded.
    EXPECT_EQ(LoadAnnouncement(), ""); // no announcement host by default: nothing is contacted
    EXPECT_TRUE(Sim().Requests().empty());
    Hosts::Override("announcement", Sim().BaseUrl());
    Sim().SetFault("/公告", {SimFaultKind::Http500});
    EXPECT_EQ(LoadAnnouncement(), "");
    Sim().SetFault("/公告", {SimFaultKind::Reset});
    EXPECT_EQ(LoadAnnouncement(), "");
    Sim().ClearFaults();
    EXPECT_NE(LoadAnnouncement().find("本地模拟平台"), std::string::npos);
}

TEST_F(HttpFailureTest, ManyWorkersShareConnectionsAndOneCookieText)
{
    // Six workers each make 15 requests. Each request reads the shared text, has the server set
    // w<w>=<i> (%3D is "="), and stores the merged cookies back. sid=0 must survive, and MergeEx
    // with nothing must leave the final text unchanged.
    CookieText session("sid=0");
    std::vector<std::thread> workers;
    for (int w = 0; w < 6; ++w) {
        workers.emplace_back([&, w] {
            for (int i = 0; i < 15; ++i) {
                HttpRequest request{.url = Url("/__cookies?set=w" + std::to_string(w) + "%3D" + std::to_string(i))};
                request.cookies = session.Get();
                HttpClient::FetchEx(request);
                EXPECT_TRUE(request.error.ok()) << request.error.message;
                session.Set(request.cookies);
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    // whichever worker wrote last, the text is one whole merge result
    const std::string text = session.Get();
    EXPECT_NE(text.find("sid=0"), std::string::npos) << text;
    EXPECT_EQ(CookieJar::MergeEx(text, ""), text);
}

} // namespace
} // namespace shangque::test
