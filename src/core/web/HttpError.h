#pragma once
// The outcome of one request, kept beside its results. Requests never throw: a failed call gives
// empty results and records here what went wrong, so callers that care can tell a time-out from a
// refused connection or an error page. `HttpStatus` marks an answer with status 400 or above whose
// body is still handed back as usual.
#include <string>

namespace shangque {

enum class HttpErrorKind {
    None,
    InvalidRequest, // malformed URL, unsupported scheme, unusable header or no request handle
    Resolve, // host name (or proxy name) not resolved
    Connect, // connection refused or unreachable
    Tls, // TLS handshake or certificate verification failed
    Timeout, // no progress within the time-out
    Aborted, // the calling job asked to stop
    TooLarge, // the body exceeded the request's size limit
    Transport, // any other transfer failure (reset, truncated answer, empty reply)
    HttpStatus, // the server answered with status 400 or above
};

struct HttpError {
    HttpErrorKind kind = HttpErrorKind::None;
    int status = 0; // HTTP status of the answer, 0 when none arrived
    std::string message; // short English description for logs and message boxes; never holds secrets

    bool ok() const { return kind == HttpErrorKind::None; }
    // true when no usable answer arrived at all (everything but None and HttpStatus)
    bool failed() const { return kind != HttpErrorKind::None && kind != HttpErrorKind::HttpStatus; }
};

// Stable lower-case name of a kind, e.g. "timeout", for messages and tests.
const char* HttpErrorKindName(HttpErrorKind kind);

} // namespace shangque
