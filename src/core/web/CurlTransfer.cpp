/*
 * Runs one HTTP or HTTPS request synchronously on the calling thread, driving a libcurl multi
 * handle kept per thread in a loop, so that a stop request or an idle time-out can end the request
 * at any point. The callbacks share a TransferState with Run: OnBody and OnHeader fill the result
 * and count activity, OnProgress checks the stop token, and the loop turns an unchanged activity
 * count into a time-out. Every failure clears the body and headers and is mapped to an
 * HttpErrorKind; an HTTP status of 400 or more is reported as an error but the body is kept.
 */
#include "web/CurlTransfer.h"

#include "web/CurlShare.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <curl/curl.h>
#include <memory>
#include <string_view>

namespace shangque {

namespace {

using Clock = std::chrono::steady_clock;

// State shared with libcurl's callbacks; all of them run on the calling thread.
struct TransferState {
    const CurlTransferSpec* spec = nullptr;
    CurlTransferResult* result = nullptr;
    std::size_t activity = 0; // grows whenever bytes move in either direction
    curl_off_t moved = 0; // bytes sent and received so far, as last reported
    bool too_large = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<TransferState*>(user);
    const size_t bytes = size * count;
    // With a cap of 1000 bytes, 900 already held and a 200-byte chunk, the whole chunk is refused
    // rather than cut to 100 bytes.
    if (state->result->body.size() + bytes > state->spec->max_body_bytes) {
        state->too_large = true;
        return 0; // makes libcurl fail the transfer
    }
    state->result->body.append(data, bytes);
    // Adding one more than the byte count means that even a zero-byte delivery changes the
    // counter.
    state->activity += bytes + 1;
    return bytes;
}

// A Content-Length line lets the body's buffer be taken at its size once, instead of growing (and being
// copied) as the bytes arrive. Only a hint: the body is still capped and may be longer or shorter.
void ReserveForLength(TransferState& state, std::string_view line)
{
    constexpr std::string_view name = "content-length:";
    // The line must be longer than the name, so a bare "Content-Length:" reserves nothing.
    if (line.size() <= name.size())
        return;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i])
            return;
    std::size_t length = 0;
    std::size_t i = name.size();
    // Only spaces are skipped, and the digits stop at the first other byte, so "Content-Length:
    // 5000" reserves 5000 bytes.
    while (i < line.size() && line[i] == ' ')
        ++i;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        length = length * 10 + static_cast<std::size_t>(line[i] - '0');
        // Stopping as soon as the number passes the cap keeps an oversized or overflowing length
        // from ever being reserved.
        if (length > state.spec->max_body_bytes)
            return;
    }
    if (length > state.result->body.capacity())
        state.result->body.reserve(length);
}

size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<TransferState*>(user);
    const size_t bytes = size * count;
    std::string line(data, bytes);
    // libcurl passes each header line with its line ending; the ending is stripped and one CR LF
    // is added back, so the blank end-of-headers line adds nothing.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    state->activity += bytes + 1;
    if (line.rfind("HTTP/", 0) == 0) {
        // a new response begins (after a redirect, a 100 Continue or a proxy's CONNECT answer)
        state->result->headers.clear();
    } else if (!line.empty()) {
        state->result->headers += line;
        state->result->headers += "\r\n";
        ReserveForLength(*state, line);
    }
    return bytes;
}

int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
{
    auto* state = static_cast<TransferState*>(user);
    // A nonzero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
    if (state->spec->stop.stop_requested())
        return 1;
    // libcurl also calls this when nothing has moved, so counting only changes keeps those idle
    // calls from resetting the time-out.
    const curl_off_t moved = dlnow + ulnow;
    if (moved != state->moved) { // only bytes that really moved count as progress
        state->moved = moved;
        ++state->activity;
    }
    return 0;
}

// Accepts only an HTTP token, meaning printable ASCII other than space and the separators; it is
// used for the method and for header names, so a space or colon can never open a second field.
bool IsToken(const std::string& text)
{
    if (text.empty())
        return false;
    for (unsigned char c : text) {
        if (c <= 32 || c >= 127)
            return false;
        if (std::string_view("\"(),/:;<=>?@[\\]{}").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    }
    return true;
}

bool IsSafeValue(const std::string& text)
{
    // The explicit length of 3 makes the NUL byte part of the search set; without it the literal
    // would end at the NUL.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

// Names are matched ignoring case, so a caller's "accept" still keeps the blank Accept line from
// being added.
bool HasHeader(const CurlTransferSpec& spec, std::string_view name)
{
    for (const auto& [n, v] : spec.headers) {
        if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return true;
    }
    return false;
}

// Codes that are not listed fall through to Transport.
HttpErrorKind KindOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return HttpErrorKind::None;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_BAD_FUNCTION_ARGUMENT:
        return HttpErrorKind::InvalidRequest;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpErrorKind::Resolve;
    case CURLE_COULDNT_CONNECT:
        return HttpErrorKind::Connect;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpErrorKind::Timeout;
    case CURLE_ABORTED_BY_CALLBACK:
        return HttpErrorKind::Aborted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return HttpErrorKind::Tls;
    default:
        return HttpErrorKind::Transport;
    }
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Whatever has arrived so far is cleared, so a failed result never carries a partial body or the
// headers of a redirect.
void Fail(CurlTransferResult& result, HttpErrorKind kind, std::string message)
{
    result.body.clear();
    result.headers.clear();
    result.status = 0;
    result.error.kind = kind;
    result.error.status = 0;
    result.error.message = std::move(message);
}

} // namespace

CurlTransferResult CurlTransfer::Run(const CurlTransferSpec& spec)
{
    CurlTransferResult result;
    // Taken first so that libcurl's global initialisation has run before any handle is made.
    CurlShare& share = CurlShare::Instance();
    if (spec.stop.stop_requested()) {
        Fail(result, HttpErrorKind::Aborted, "stopped before the request was sent");
        return result;
    }
    // The method is placed on the request line as given, so anything that is not a token is
    // refused.
    if (!IsToken(spec.method)) {
        Fail(result, HttpErrorKind::InvalidRequest, "unusable request method");
        return result;
    }
    // One multi handle per thread, kept between transfers: making one opens (and closing it closes) the pair
    // of sockets it wakes itself with, a dozen system calls per request.
    thread_local std::unique_ptr<CURLM, MultiDeleter> multi;
    if (!multi)
        multi.reset(curl_multi_init());
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy || !multi) {
        Fail(result, HttpErrorKind::InvalidRequest, "no request handle");
        return result;
    }
    CURL* e = easy.get();
    TransferState state { &spec, &result };
    // libcurl writes its detailed message here, so the buffer has to live as long as the transfer,
    // which it does as a local of Run.
    char error_buffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(e, CURLOPT_URL, spec.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, spec.follow_redirects ? 1L : 0L);
    // At most ten redirects are followed, and only when following is on.
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &state);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);

    // A negative time-out selects the defaults, 60 s to connect and 30 s without activity; any
    // other value serves as both limits. The idle limit restarts at every change in activity, so a
    // slow but steady download never times out.
    const long connect_ms = spec.timeout_ms < 0 ? 60000L : static_cast<long>(spec.timeout_ms);
    const auto idle_limit = std::chrono::milliseconds(spec.timeout_ms < 0 ? 30000 : spec.timeout_ms);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, connect_ms);

    // A new connection is opened and closed after use, and the share is left off so that no pooled
    // connection can be chosen.
    if (spec.fresh_connection) {
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    } else if (share.handle()) {
        curl_easy_setopt(e, CURLOPT_SHARE, share.handle());
    }

    // An empty proxy string also keeps libcurl from taking one from the environment.
    curl_easy_setopt(e, CURLOPT_PROXY, spec.proxy.c_str());
    if (!spec.proxy.empty()) {
        // The caller's headers go only to the server and are kept out of the request sent to the
        // proxy.
        curl_easy_setopt(e, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
        if (!spec.proxy_user.empty()) {
            curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, spec.proxy_user.c_str());
            curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, spec.proxy_password.c_str());
            curl_easy_setopt(e, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
        }
    }

    // A null or empty body counts as no body.
    const bool has_body = spec.body && !spec.body->empty();
    if (spec.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (spec.method == "GET" && !has_body) {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (has_body || spec.method == "POST" || spec.method == "PUT" || spec.method == "PATCH") {
        // The explicit size lets the body hold NUL bytes; libcurl does not copy POSTFIELDS, so the
        // body must stay unchanged until Run returns.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(has_body ? spec.body->size() : 0));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, has_body ? spec.body->data() : "");
        // POSTFIELDS makes the request a POST; for PUT, PATCH or any other method with a body,
        // only the verb text is replaced.
        if (spec.method != "POST")
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, spec.method.c_str());
    } else {
        // Methods such as DELETE or OPTIONS without a body only change the verb text.
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, spec.method.c_str());
    }

    // Header list: the caller's lines, then blanks that stop libcurl from adding lines of its own.
    std::unique_ptr<curl_slist, ListDeleter> list;
    auto add = [&list](const std::string& line) {
        // curl_slist_append returns the list's head, which is the same node once the list is
        // non-empty, or null on failure, in which case the old list is kept.
        curl_slist* grown = curl_slist_append(list.get(), line.c_str());
        if (grown) {
            (void)list.release();
            list.reset(grown);
        }
    };
    for (const auto& [name, value] : spec.headers) {
        if (!IsToken(name) || !IsSafeValue(value))
            continue; // a line that would break the request apart is never sent
        // libcurl sends "Name;" as a header with an empty value, while "Name:" alone would remove
        // that header.
        add(value.empty() ? name + ";" : name + ":" + value);
    }
    // A blank "Accept:" or "Content-Type:" line stops libcurl from adding its own, and "Expect:"
    // stops the 100-continue wait before a body is sent.
    if (!HasHeader(spec, "Accept"))
        add("Accept:");
    if (!HasHeader(spec, "Content-Type"))
        add("Content-Type:");
    add("Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, list.get());

    curl_multi_add_handle(multi.get(), e);
    CURLM* m = multi.get();
    // Wakes a curl_multi_poll that is waiting when a stop is requested, so the loop sees the stop
    // at once rather than after up to 50 ms; the callback is unregistered when Run returns.
    std::stop_callback wake(spec.stop, [m] { curl_multi_wakeup(m); });

    HttpErrorKind local_failure = HttpErrorKind::None;
    std::size_t seen_activity = state.activity;
    auto last_progress = Clock::now();
    for (;;) {
        int running = 0;
        if (curl_multi_perform(m, &running) != CURLM_OK) {
            local_failure = HttpErrorKind::Transport;
            break;
        }
        // No running transfer means the request has finished, with or without success; its result
        // is read below.
        if (running == 0)
            break;
        if (spec.stop.stop_requested()) {
            local_failure = HttpErrorKind::Aborted;
            break;
        }
        const auto now = Clock::now();
        if (state.activity != seen_activity) {
            seen_activity = state.activity;
            last_progress = now;
        } else if (now - last_progress > idle_limit) {
            local_failure = HttpErrorKind::Timeout;
            break;
        }
        // Waits at most 50 ms for socket activity, so the stop and idle checks run at least that
        // often.
        curl_multi_poll(m, nullptr, 0, 50, nullptr);
    }

    CURLcode code = CURLE_OK;
    if (local_failure == HttpErrorKind::None) {
        int left = 0;
        // Every queued message is drained, so none is left over for the next transfer on this
        // thread's multi handle; only this handle's result is kept.
        while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == e)
                code = msg->data.result;
        }
    }
    long status = 0;
    // Read before the handle leaves the multi handle; it stays 0 when no response arrived.
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    // Removing the handle leaves the thread's multi handle empty for the next call.
    curl_multi_remove_handle(m, e);

    // The order decides which kind is reported: a stop first, then the loop's own time-out or
    // failure, then the body cap, which must come before the curl code because OnBody's refusal
    // shows up there as a write error.
    if (local_failure == HttpErrorKind::Aborted || (code == CURLE_ABORTED_BY_CALLBACK)) {
        Fail(result, HttpErrorKind::Aborted, "stopped while the request was in flight");
    } else if (local_failure == HttpErrorKind::Timeout) {
        Fail(result, HttpErrorKind::Timeout, "no answer within the time-out");
    } else if (local_failure != HttpErrorKind::None) {
        Fail(result, local_failure, "transfer failed");
    } else if (state.too_large) {
        Fail(result, HttpErrorKind::TooLarge, "answer larger than " + std::to_string(spec.max_body_bytes) + " bytes");
    } else if (code != CURLE_OK) {
        std::string message = curl_easy_strerror(code);
        if (error_buffer[0])
            message += std::string(": ") + error_buffer;
        Fail(result, KindOf(code), std::move(message));
    } else {
        result.status = static_cast<int>(status);
        result.error.status = result.status;
        // A status of 400 or more is an error, but the body, headers and status are kept for the
        // caller.
        if (status >= 400) {
            result.error.kind = HttpErrorKind::HttpStatus;
            result.error.message = "HTTP status " + std::to_string(status);
        }
    }
    return result;
}

} // namespace shangque
