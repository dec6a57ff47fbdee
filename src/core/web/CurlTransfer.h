#pragma once
// One HTTP exchange on libcurl, below the rules of HttpClient: the caller hands over the final
// method, header list, body, time-out and proxy, and gets back the body, the raw header lines of
// the final response, the status and an error value. Used only by HttpClient.
#include "web/HttpError.h"

#include <cstddef>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace shangque {

struct CurlTransferSpec {
    std::string url;
    std::string method = "GET";
    const std::string* body = nullptr; // not sent when null or empty (POST then sends an empty body)
    // Header lines in sending order, each name and value exactly as they go on the wire after "name:".
    std::vector<std::pair<std::string, std::string>> headers;
    int timeout_ms = 15000; // -1: connect 60 s, idle 30 s (the stack's own defaults)
    bool follow_redirects = true;
    std::string proxy;
    std::string proxy_user;
    std::string proxy_password;
    std::stop_token stop;
    std::size_t max_body_bytes = 64u << 20;
    bool fresh_connection = false;
};

struct CurlTransferResult {
    std::string body;
    std::string headers; // header lines of the final response, each ending in CR LF, no status line
    int status = 0;
    HttpError error;
};

class CurlTransfer {
public:
    static CurlTransferResult Run(const CurlTransferSpec& spec);
};

} // namespace shangque
