/*
 * Maps each HttpErrorKind to the fixed lower-case name given in the header.
 */
#include "web/HttpError.h"

namespace shangque {

const char* HttpErrorKindName(HttpErrorKind kind)
{
    switch (kind) {
    case HttpErrorKind::None:
        return "none";
    case HttpErrorKind::InvalidRequest:
        return "invalid-request";
    case HttpErrorKind::Resolve:
        return "resolve";
    case HttpErrorKind::Connect:
        return "connect";
    case HttpErrorKind::Tls:
        return "tls";
    case HttpErrorKind::Timeout:
        return "timeout";
    case HttpErrorKind::Aborted:
        return "aborted";
    case HttpErrorKind::TooLarge:
        return "too-large";
    case HttpErrorKind::Transport:
        return "transport";
    case HttpErrorKind::HttpStatus:
        return "http-status";
    }
    // A value outside the listed kinds, such as one cast from a plain integer, matches no case and
    // ends here.
    return "unknown";
}

} // namespace shangque
