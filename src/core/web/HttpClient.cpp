/*
 * Turns an HttpRequest into a CurlTransferSpec, runs CurlTransfer::Run, and copies the body,
 * headers, status and error back. Fetch and FetchDetached share FetchWithCookies and differ only
 * in using the process cookie store through CookieJar. FetchText and FetchAnsi decode Fetch's
 * body. FetchEx builds its own header list and proxy and gathers Set-Cookie lines by its own rule.
 */
#include "web/HttpClient.h"

#include "util/Encoding.h"
#include "util/GbkCodec.h"
#include "util/Text.h"
#include "web/ByteSplit.h"
#include "web/CookieJar.h"
#include "web/CurlTransfer.h"
#include "web/ProxySettings.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace shangque {

namespace {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Strips only spaces and tabs at both ends; an all-blank text gives "".
std::string Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

bool StartsWithNoCase(std::string_view text, std::string_view head)
{
    return text.size() >= head.size() && std::equal(head.begin(), head.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

// A header set later replaces one of the same name (the request object's habit), so no name goes
// out twice.
void SetHeader(HeaderList& list, std::string name, std::string value)
{
    // Names are compared trimmed. A match keeps its place in the list but takes the new spelling,
    // so "cookie" set after "Cookie" goes out as "cookie" in the first slot.
    for (auto& [n, v] : list) {
        if (SameName(Trim(n), Trim(name))) {
            n = std::move(name);
            v = std::move(value);
            return;
        }
    }
    list.emplace_back(std::move(name), std::move(value));
}

// The text of a Set-Cookie line up to the first ";" (the whole value when there is none), trimmed.
std::string CookieOfLine(const std::string& line)
{
    // Assumes the line starts with the 11-character "Set-Cookie:" in any letter case: "Set-Cookie:
    // a=1; Path=/" gives "a=1".
    const std::string value = line.substr(std::string_view("Set-Cookie:").size());
    return Trim(value.substr(0, value.find(';')));
}

CurlTransferSpec BaseSpec(const HttpRequest& request, std::string method)
{
    CurlTransferSpec spec;
    spec.url = request.url;
    spec.method = std::move(method);
    // Points into the request, so the spec must not outlive it; body_bytes wins whenever it is
    // non-empty.
    spec.body = request.body_bytes.empty() ? &request.body_text : &request.body_bytes;
    spec.timeout_ms = HttpClient::TimeoutMilliseconds(request.timeout_seconds);
    spec.follow_redirects = !request.no_redirect;
    spec.stop = request.stop;
    spec.max_body_bytes = request.max_body_bytes;
    spec.fresh_connection = request.fresh_connection;
    return spec;
}

void TakeResult(HttpRequest& request, CurlTransferResult& result)
{
    request.response_headers = std::move(result.headers);
    request.status = result.status;
    request.error = std::move(result.error);
}

// The shared part of Fetch and FetchDetached; `useStore` tells them apart.
std::string FetchWithCookies(HttpRequest& request, bool useStore)
{
    // Upper-cased and written back, so the caller sees the method that was sent; "" becomes "GET".
    std::string method = request.method;
    std::transform(method.begin(), method.end(), method.begin(),
        [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (method.empty())
        method = "GET";
    request.method = method;
    CurlTransferSpec spec = BaseSpec(request, method);

    const ProxyConfig proxy = ProxySettings::Get();
    spec.proxy = proxy.address;
    if (!proxy.address.empty() && !proxy.user.empty()) {
        spec.proxy_user = proxy.user;
        spec.proxy_password = proxy.password;
    }

    if (request.headers.empty())
        request.headers = HttpClient::DefaultHeaderBlock(request.url);

    const std::string domain = CookieJar::HostOf(request.url, true, false);
    if (useStore)
        request.cookies = CookieJar::Merge(CookieJar::StoreRead(domain), request.cookies);
    // The Cookie line goes first, and a Cookie line in the caller's headers replaces it in that
    // slot. The leading space matches the untrimmed values from SplitHeaderBlock, which are sent
    // right after "name:".
    HeaderList headers;
    if (!request.cookies.empty())
        SetHeader(headers, "Cookie", " " + request.cookies);
    for (auto& [name, value] : HttpClient::SplitHeaderBlock(request.headers))
        SetHeader(headers, name, value);
    spec.headers = std::move(headers);

    CurlTransferResult result = CurlTransfer::Run(spec);
    std::string body = std::move(result.body);
    TakeResult(request, result);

    // Cleared first so that a reused request keeps no Location or cookies from an earlier call.
    request.location.clear();
    request.set_cookies.clear();
    // Names are matched without regard to case. Each Set-Cookie adds "name=value; " and the
    // trailing separator is kept, so two lines give "a=1; b=2; ".
    for (const auto& line : SplitBytes(request.response_headers, "\r\n")) {
        if (StartsWithNoCase(line, "Location:"))
            request.location = Trim(line.substr(std::string_view("Location:").size()));
        else if (StartsWithNoCase(line, "Set-Cookie:"))
            request.set_cookies += CookieOfLine(line) + "; ";
    }
    request.cookies = CookieJar::Merge(request.cookies, request.set_cookies);
    if (useStore) {
        CookieJar::StoreWrite(domain, request.cookies);
        CookieJar::StoreForgetDeleted(domain, request.set_cookies);
    }
    // With no Location line, location carries the whole raw header block, so it is empty only when
    // no headers came back.
    if (request.location.empty())
        request.location = request.response_headers;
    return body;
}

} // namespace

int HttpClient::TimeoutMilliseconds(int timeout_seconds)
{
    // -1 passes through so CurlTransfer keeps the stack's defaults; 0 and other negative values
    // fall back to 15 s.
    if (timeout_seconds == -1)
        return -1;
    if (timeout_seconds <= 0)
        return 15000;
    // Clamped to avoid overflow: 30 gives 30000, while 2147483 or more gives INT_MAX.
    return timeout_seconds >= INT_MAX / 1000 ? INT_MAX : timeout_seconds * 1000;
}

std::string HttpClient::DefaultHeaderBlock(const std::string& url)
{
    return "Referer: " + url
        + "\r\nAccept: */*"
          "\r\nAccept-Language: zh-cn"
          "\r\nUser-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)"
          "\r\nContent-Type: application/x-www-form-urlencoded";
}

std::string HttpClient::CompleteHeaders(const std::string& headers, const std::string& url)
{
    std::string text = headers;
    // Each test is a case-sensitive substring search, and lines are only appended, so the caller's
    // text stays a prefix of the result; FetchEx relies on that.
    if (text.empty())
        text = "Accept: */*";
    else if (text.find("Accept:") == std::string::npos)
        text += "\r\nAccept: */*";
    if (text.find("Referer:") == std::string::npos)
        text += "\r\nReferer: " + url;
    if (text.find("Accept-Language:") == std::string::npos)
        text += "\r\nAccept-Language: zh-cn";
    if (text.find("User-Agent:") == std::string::npos)
        text += "\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
    if (text.find("Content-Type:") == std::string::npos)
        text += "\r\nContent-Type: application/x-www-form-urlencoded";
    return text;
}

std::vector<std::pair<std::string, std::string>> HttpClient::SplitHeaderBlock(const std::string& headers)
{
    std::vector<std::pair<std::string, std::string>> list;
    std::vector<std::string> lines;
    // Without CR LF the whole text is one line. Lines without a colon, including empty ones, are
    // dropped, and "Host: a:8080" splits at its first colon.
    if (headers.find("\r\n") != std::string::npos)
        lines = SplitBytes(headers, "\r\n");
    else
        lines.push_back(headers);
    for (const auto& line : lines) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        list.emplace_back(line.substr(0, colon), line.substr(colon + 1));
    }
    return list;
}

std::string HttpClient::Fetch(HttpRequest& request)
{
    return FetchWithCookies(request, true);
}

std::string HttpClient::FetchDetached(HttpRequest& request)
{
    return FetchWithCookies(request, false);
}

std::string HttpClient::FetchText(HttpRequest& request)
{
    return Utf8BytesToText(Fetch(request));
}

std::string HttpClient::FetchAnsi(HttpRequest& request)
{
    return GbkToUtf8(Fetch(request));
}

std::string HttpClient::FetchEx(HttpRequest& request)
{
    static const char* const kMethods[] = { "GET", "POST", "HEAD" };
    // 0, 1 and 2 pick GET, POST and HEAD, and any other code falls back to GET; request.method is
    // left unchanged.
    const int code = request.method_code >= 0 && request.method_code <= 2 ? request.method_code : 0;
    CurlTransferSpec spec = BaseSpec(request, kMethods[code]);

    spec.proxy = request.proxy;
    // The request's own proxy, when proxy_auth is not 1 or no user is given, is used without
    // credentials.
    if (!request.proxy.empty() && !request.proxy_user.empty() && request.proxy_auth == 1) {
        // handed to the stack as Basic credentials, so they go to the proxy only and never to the
        // server behind it
        spec.proxy_user = request.proxy_user;
        spec.proxy_password = request.proxy_password;
    } else if (request.proxy.empty()) {
        // no proxy of its own: the program's proxy, like every other request
        const ProxyConfig proxy = ProxySettings::Get();
        spec.proxy = proxy.address;
        if (!proxy.address.empty() && !proxy.user.empty()) {
            spec.proxy_user = proxy.user;
            spec.proxy_password = proxy.password;
        }
    }

    // Kept before CompleteHeaders overwrites request.headers, so the caller's lines can be told
    // from the added ones.
    const std::string given = request.headers;
    request.headers = CompleteHeaders(given, request.url);
    HeaderList headers;
    if (!request.cookies.empty())
        SetHeader(headers, "Cookie", " " + request.cookies);
    // The caller's lines first; a default line never displaces a caller's line whose name is written
    // in another letter case.
    auto send = [&headers](const std::string& text, bool onlyWhenMissing) {
        for (const auto& line : SplitBytes(text, "\r\n")) {
            const auto colon = line.find(':');
            if (Trim(line).empty() || colon == std::string::npos)
                continue;
            const std::string name = Trim(line.substr(0, colon));
            const bool present = std::any_of(headers.begin(), headers.end(),
                                             [&](const auto& header) { return SameName(header.first, name); });
            if (!onlyWhenMissing || !present)
                SetHeader(headers, name, " " + Trim(line.substr(colon + 1)));
        }
    };
    send(given, false);
    // This is the appended part. When given is empty, the completed text is all defaults;
    // otherwise it starts with CR LF, whose empty first piece the blank-line check skips.
    send(request.headers.substr(given.empty() ? 0 : given.size()), true);
    spec.headers = std::move(headers);

    CurlTransferResult result = CurlTransfer::Run(spec);
    std::string body = std::move(result.body);
    TakeResult(request, result);
    request.response_headers = ReplaceMany(request.response_headers, { { "Set-Cookie", "Set-Cookie" } });

    std::string cookies;
    // The prefix test here is case-sensitive, unlike Fetch's.
    for (const auto& line : SplitBytes(request.response_headers, "\r\n"))
        if (line.rfind("Set-Cookie:", 0) == 0)
            cookies += CookieOfLine(line) + "; ";
    // Drops the last "; ", so two cookies give "a=1; b=2".
    if (!cookies.empty())
        cookies.resize(cookies.size() - 2);
    request.set_cookies = cookies;
    if (request.merge_cookies)
        request.cookies = CookieJar::MergeEx(request.cookies, request.set_cookies);
    return body;
}

} // namespace shangque
