#pragma once
// The process-wide libcurl state: global initialisation (once) and one share object that lets
// every request reuse open connections, resolved names and TLS sessions, guarded by one lock per
// kind of shared data. HttpClient attaches it to each easy handle; nothing else needs it.
#include <curl/curl.h>

namespace shangque {

class CurlShare {
public:
    // Initialises libcurl on first use; safe from any thread.
    static CurlShare& Instance();
    CURLSH* handle() const { return m_share; }

private:
    CurlShare();
    CURLSH* m_share = nullptr;
};

} // namespace shangque
