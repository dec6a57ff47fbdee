#pragma once
// The arguments and results of one request made through HttpClient. Fill `url` and whatever else
// the call needs, pass the record to one of the HttpClient forms, then read the out-fields.
// Fields marked in/out are rewritten by the call. `Fetch`-style forms read `method`; `FetchEx`
// reads `method_code`, the per-call proxy fields and `merge_cookies`.
#include "web/HttpError.h"

#include <cstddef>
#include <stop_token>
#include <string>

namespace shangque {

struct HttpRequest {
    std::string url;
    std::string method; // in/out, Fetch forms: upper-cased; empty means "GET"
    std::string body_text; // sent when body_bytes is empty
    std::string cookies; // in/out: cookie text to send, rewritten with the merged text
    std::string set_cookies; // out: cookies set by this response
    std::string headers; // in/out: request header lines separated by CR LF
    std::string location; // out (Fetch forms): redirect target, else the whole response-header text
    bool no_redirect = false; // true: redirects are not followed
    int timeout_seconds = 0; // -1: stack defaults; 0 or less: 15 s; else that many seconds per phase
    std::string response_headers; // out: all header lines of the (final) response
    std::string body_bytes; // request body bytes; sent instead of body_text when not empty

    // FetchEx only
    int method_code = 0; // 0 GET, 1 POST, 2 HEAD; other values count as 0
    int status = 0; // out: HTTP status code (all forms fill it; 0 when no answer arrived)
    std::string proxy; // proxy address for this call
    std::string proxy_user;
    std::string proxy_password;
    int proxy_auth = 1; // 1 = Basic, the only kind handled
    bool merge_cookies = true; // merge set_cookies into cookies after the response

    // Control of the transfer
    std::stop_token stop; // a stop request aborts the transfer in flight
    std::size_t max_body_bytes = 64u << 20; // larger answers fail with TooLarge
    bool fresh_connection = false; // true: neither reuse nor keep the connection

    HttpError error; // out: what went wrong, if anything
};

} // namespace shangque
