#pragma once
// The request routine of the system: every HTTP request goes through one of these forms.
//   Fetch          cookie store read before and written after; method as text; the whole default
//                  header block when no headers are given; fills `location`. Returns body bytes.
//   FetchText      Fetch, body decoded from UTF-8 (invalid bytes replaced).
//   FetchAnsi      Fetch, body read as GBK and returned as UTF-8 text.
//   FetchDetached  like Fetch but never touches the cookie store.
//   FetchEx        method by number, default header lines added only where missing, per-call proxy (the
//                  program's proxy when none), fills `status`; cookies merged with CookieJar::MergeEx; store not touched.
// Calls are synchronous, may run on any thread, and never throw: a failure gives an empty body and
// empty response fields, and `request.error` says what happened. A stop request on `request.stop`
// aborts the transfer in flight. Connections, resolved names and TLS sessions are reused across
// calls; certificates are always verified.
//
//   HttpRequest req{.url = Hosts::Get("merchant") + "/janus/api/userinfo"};
//   req.cookies = session.Get();
//   std::string text = HttpClient::FetchText(req);
//   if (req.error.failed()) ...
#include "web/HttpRequest.h"

#include <string>
#include <utility>
#include <vector>

namespace shangque {

class HttpClient {
public:
    static std::string Fetch(HttpRequest& request);
    static std::string FetchText(HttpRequest& request);
    static std::string FetchAnsi(HttpRequest& request);
    static std::string FetchDetached(HttpRequest& request);
    static std::string FetchEx(HttpRequest& request);

    // For callers that need nothing but the body: HttpClient::FetchText({.url = url}).
    static std::string Fetch(HttpRequest&& request) { return Fetch(request); }
    static std::string FetchText(HttpRequest&& request) { return FetchText(request); }
    static std::string FetchAnsi(HttpRequest&& request) { return FetchAnsi(request); }
    static std::string FetchDetached(HttpRequest&& request) { return FetchDetached(request); }
    static std::string FetchEx(HttpRequest&& request) { return FetchEx(request); }

    // The five header lines sent by Fetch and FetchDetached when the caller gives none, joined by
    // CR LF without a final one; the Referer names the request's own URL.
    static std::string DefaultHeaderBlock(const std::string& url);
    // FetchEx's completion of the caller's header text with the default lines it lacks.
    static std::string CompleteHeaders(const std::string& headers, const std::string& url);
    // Header text split as Fetch sends it: at CR LF (or one line when there is none), lines with
    // ":" only; name before the first ":", value the rest, both untrimmed.
    static std::vector<std::pair<std::string, std::string>> SplitHeaderBlock(const std::string& headers);
    // The time-out in milliseconds for a `timeout_seconds` value; -1 keeps the stack's defaults.
    static int TimeoutMilliseconds(int timeout_seconds);
};

} // namespace shangque
