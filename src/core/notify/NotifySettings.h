#pragma once
// The alert settings: section [notify] of the settings file, which the window writes and the CLI reads.
//
//   [notify]
//   dingtalk_webhook=https://oapi.dingtalk.com/robot/send?access_token=…
//   dingtalk_secret=SEC…          (CLI only, and only from a file that no one else can read)
//   wecom_webhook=https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=…
//   generic_webhook=https://example.com/hook
//   rank_drop_places=10
//   competitor_growth=50
//
//   std::vector<std::string> problems;
//   NotifySettings settings = NotifySettings::Load(file, &problems);   // problems: messages for the user
//   auto channels = BuildNotifyChannels(settings, NotifyChannelSet::All, desktop, &problems);
//
// The window keeps the 钉钉 secret in the system's secret store instead and fills `dingtalk_secret`
// from there. Neither the secret nor the webhook addresses (they hold the robots' tokens) are ever
// written into a message.
#include "notify/NotifyChannel.h"

#include <memory>
#include <string>
#include <vector>

namespace shangque {

class SettingsFile;

struct NotifySettings {
    static constexpr const char* kSection = "notify";
    static constexpr int kDefaultRankDropPlaces = 10;
    static constexpr long long kDefaultCompetitorGrowth = 50;

    std::string dingtalk_webhook;
    std::string dingtalk_secret;
    std::string wecom_webhook;
    std::string generic_webhook;
    int rank_drop_places = kDefaultRankDropPlaces;
    long long competitor_growth = kDefaultCompetitorGrowth;
    bool secret_refused = false; // the file held a secret that could not be used

    // Reads [notify] of a loaded file. A secret is taken only when the file belongs to this user and no
    // one else may read or write it; otherwise it is refused with a message in `problems`. A threshold
    // that is not a whole number of at least 1 falls back to its default, with a message.
    static NotifySettings Load(const SettingsFile& file, std::vector<std::string>* problems = nullptr);
    // Writes the keys back (the secret only when `withSecret`; otherwise any secret there is kept).
    void Store(SettingsFile& file, bool withSecret = false) const;

    bool AnyRobot() const;
};

// True when the file exists, belongs to the current user and has no permission bits for group or others.
bool IsOwnerOnlyFile(const std::string& path);

// A robot or webhook address that may be used: http or https with a host, and https for the robots
// unless the host is this machine (tests, the simulator). `problem` says why not.
bool IsUsableWebhook(const std::string& url, bool robot, std::string* problem = nullptr);

enum class NotifyChannelSet { All, DingTalk, WeCom, Webhook };

// The channels the settings describe (with a desktop sink: the desktop channel first). Addresses that
// cannot be used are left out with a message in `problems`; so is the 钉钉 robot whose secret was
// refused (unsigned messages would only be turned away).
std::vector<std::unique_ptr<NotifyChannel>> BuildNotifyChannels(const NotifySettings& settings, NotifyChannelSet set,
    std::shared_ptr<DesktopNotifySink> desktop, std::vector<std::string>* problems);

} // namespace shangque
