/*
 * Sends one GET for kAnnouncementPath on the host that Hosts::Get returns, and gives back the
 * FetchAnsi text, or "" when the host is empty or the request reports any error.
 */
#include "web/Announcement.h"

#include "web/Hosts.h"
#include "web/HttpClient.h"

namespace shangque {

std::string LoadAnnouncement(std::stop_token stop)
{
    const std::string host = Hosts::Get("announcement");
    if (host.empty())
        return {};
    HttpRequest request;
    request.url = host + kAnnouncementPath;
    request.stop = std::move(stop);
    std::string text = HttpClient::FetchAnsi(request);
    if (request.error.kind != HttpErrorKind::None)
        return {}; // a missing file's error page is no announcement
    return text;
}

} // namespace shangque
