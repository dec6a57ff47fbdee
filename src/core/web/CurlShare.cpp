/*
 * Initialises libcurl once per process and builds one share object through which every transfer
 * reuses DNS results, TLS sessions and connections, with each kind of data guarded by its own
 * mutex.
 */
#include "web/CurlShare.h"

#include <array>
#include <mutex>

namespace shangque {

namespace {

std::array<std::mutex, CURL_LOCK_DATA_LAST>& Locks()
{
    static std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
    return locks;
}

// The access kind is ignored, so shared and exclusive requests both take the same exclusive mutex.
void Lock(CURL*, curl_lock_data data, curl_lock_access, void*)
{
    if (data >= 0 && data < CURL_LOCK_DATA_LAST)
        Locks()[data].lock();
}

void Unlock(CURL*, curl_lock_data data, void*)
{
    if (data >= 0 && data < CURL_LOCK_DATA_LAST)
        Locks()[data].unlock();
}

} // namespace

CurlShare& CurlShare::Instance()
{
    // Deliberately never destroyed: workers that are still running at exit may hold it.
    static CurlShare* instance = new CurlShare();
    return *instance;
}

CurlShare::CurlShare()
{
    curl_global_init(CURL_GLOBAL_ALL);
    Locks();
    m_share = curl_share_init();
    // If the share cannot be made, handle() stays null and transfers run without it.
    if (!m_share)
        return;
    curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &Lock);
    curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &Unlock);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
}

} // namespace shangque
