#pragma once
// The maker's announcement, shown on the start page: one GET of the GBK text file "公告/公告.txt" on
// the announcement host (Hosts key "announcement"), returned as UTF-8 text. Meant for a worker; an
// empty host, a failed request or an error page all give "", so the box simply stays empty.
//
//   std::string text = LoadAnnouncement(job.stop_token());
#include <stop_token>
#include <string>

namespace shangque {

// The path of the file on the announcement host (a folder and a file both named 公告, percent-encoded).
inline constexpr const char* kAnnouncementPath = "/%E5%85%AC%E5%91%8A/%E5%85%AC%E5%91%8A.txt";

std::string LoadAnnouncement(std::stop_token stop = {});

} // namespace shangque
