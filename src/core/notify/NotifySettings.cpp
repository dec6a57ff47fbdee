/*
 * Reads and writes the [notify] section and turns it into channels. Load trims each value, checks
 * the two thresholds and admits the 钉钉 secret only from an owner-only file, recording a refusal in
 * secret_refused. BuildNotifyChannels then checks each address with IsUsableWebhook and leaves out
 * any channel that fails. Both steps add a user message to problems when something is left out.
 */
#include "notify/NotifySettings.h"

#include "store/SettingsFile.h"

#include <charconv>
#include <sys/stat.h>
#include <unistd.h>

namespace shangque {

namespace {

void Problem(std::vector<std::string>* problems, std::string text)
{
    if (problems)
        problems->push_back(std::move(text));
}

std::string Trimmed(std::string text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

template <class Number>
Number ReadThreshold(const SettingsFile& file, const char* key, Number fallback, std::vector<std::string>* problems)
{
    // An absent or blank key silently keeps the default; only a present but bad value is reported.
    const std::string text = Trimmed(file.Get(NotifySettings::kSection, key));
    if (text.empty())
        return fallback;
    Number value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars must consume the whole trimmed text, so "12abc", "+5", "0", "-3" and a value too
    // big for Number (result_out_of_range) all fall back, with a message.
    if (error != std::errc() || end != text.data() + text.size() || value < 1) {
        Problem(problems,
            std::string("提醒设置：") + key + "=" + text + " 不是大于0的整数，改用默认值 " + std::to_string(fallback));
        return fallback;
    }
    return value;
}

bool IsLoopbackHost(const std::string& host)
{
    // IsUsableWebhook keeps the brackets of an IPv6 host, hence "[::1]" rather than "::1".
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

} // namespace

bool IsOwnerOnlyFile(const std::string& path)
{
    struct stat info { };
    // A file that cannot be examined counts as not owner-only, so its secret is refused.
    if (::stat(path.c_str(), &info) != 0)
        return false;
    // 077 covers every group and other permission bit; e.g. mode 0600 passes, 0640 does not.
    return info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

bool IsUsableWebhook(const std::string& url, bool robot, std::string* problem)
{
    const auto say = [&](const char* text) {
        if (problem)
            *problem = text;
        return false;
    };
    std::string rest;
    bool https = false;
    if (url.rfind("https://", 0) == 0) {
        https = true;
        rest = url.substr(8);
    } else if (url.rfind("http://", 0) == 0) {
        rest = url.substr(7);
    } else {
        return say("地址须以 https:// 开头");
    }
    // Checks the whole address, not only the host: any byte up to 0x20, including space, tab or
    // newline, is rejected.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ')
            return say("地址里不能有空格或控制字符");
    // The host ends at the first /, ? or #; an @ before that means a user name or password.
    std::string host = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = host.rfind('@'); at != std::string::npos)
        return say("地址里不能带用户名或密码");
    if (host.empty())
        return say("地址缺少主机名");
    // A port is stripped: "example.com:8443" gives "example.com", "[::1]:8080" gives "[::1]".
    if (host.front() != '[') {
        if (const auto colon = host.find(':'); colon != std::string::npos)
            host.erase(colon);
    } else if (const auto close = host.find(']'); close != std::string::npos) {
        host.erase(close + 1);
    }
    if (robot && !https && !IsLoopbackHost(host))
        return say("机器人地址须以 https:// 开头（其中的令牌不能明文发送）");
    return true;
}

NotifySettings NotifySettings::Load(const SettingsFile& file, std::vector<std::string>* problems)
{
    NotifySettings settings;
    settings.dingtalk_webhook = Trimmed(file.Get(kSection, "dingtalk_webhook"));
    settings.wecom_webhook = Trimmed(file.Get(kSection, "wecom_webhook"));
    settings.generic_webhook = Trimmed(file.Get(kSection, "generic_webhook"));
    settings.rank_drop_places = ReadThreshold<int>(file, "rank_drop_places", kDefaultRankDropPlaces, problems);
    settings.competitor_growth
        = ReadThreshold<long long>(file, "competitor_growth", kDefaultCompetitorGrowth, problems);
    const std::string secret = Trimmed(file.Get(kSection, "dingtalk_secret"));
    if (!secret.empty()) {
        if (IsOwnerOnlyFile(file.path().string())) {
            settings.dingtalk_secret = secret;
        } else {
            settings.secret_refused = true;
            Problem(problems,
                "提醒设置：设置文件 " + file.path().string()
                    + " 其他用户也能读取，其中的 dingtalk_secret 不予使用（请先执行 chmod 600 " + file.path().string()
                    + "）");
        }
    }
    return settings;
}

void NotifySettings::Store(SettingsFile& file, bool withSecret) const
{
    file.Set(kSection, "dingtalk_webhook", dingtalk_webhook);
    // Without withSecret the secret key is not touched, so a value already in the file stays.
    if (withSecret)
        file.Set(kSection, "dingtalk_secret", dingtalk_secret);
    file.Set(kSection, "wecom_webhook", wecom_webhook);
    file.Set(kSection, "generic_webhook", generic_webhook);
    file.Set(kSection, "rank_drop_places", std::to_string(rank_drop_places));
    file.Set(kSection, "competitor_growth", std::to_string(competitor_growth));
}

bool NotifySettings::AnyRobot() const
{
    // Counts configured addresses only; the desktop channel is not considered.
    return !dingtalk_webhook.empty() || !wecom_webhook.empty() || !generic_webhook.empty();
}

std::vector<std::unique_ptr<NotifyChannel>> BuildNotifyChannels(const NotifySettings& settings, NotifyChannelSet set,
    std::shared_ptr<DesktopNotifySink> desktop, std::vector<std::string>* problems)
{
    std::vector<std::unique_ptr<NotifyChannel>> channels;
    const auto wanted = [set](NotifyChannelSet one) { return set == NotifyChannelSet::All || set == one; };
    // The desktop channel joins only the full set, and then always first.
    if (desktop && set == NotifyChannelSet::All)
        channels.push_back(std::make_unique<DesktopChannel>(std::move(desktop)));
    // Reused across the checks; each failing IsUsableWebhook overwrites it before it is read.
    std::string problem;
    // An empty address adds no channel and no message.
    if (wanted(NotifyChannelSet::DingTalk) && !settings.dingtalk_webhook.empty()) {
        if (settings.secret_refused)
            Problem(problems, "钉钉机器人未启用：加签密钥不可用");
        else if (!IsUsableWebhook(settings.dingtalk_webhook, true, &problem))
            Problem(problems, "钉钉机器人未启用：" + problem);
        else
            channels.push_back(std::make_unique<DingTalkRobot>(settings.dingtalk_webhook, settings.dingtalk_secret));
    }
    if (wanted(NotifyChannelSet::WeCom) && !settings.wecom_webhook.empty()) {
        if (!IsUsableWebhook(settings.wecom_webhook, true, &problem))
            Problem(problems, "企业微信机器人未启用：" + problem);
        else
            channels.push_back(std::make_unique<WeComRobot>(settings.wecom_webhook));
    }
    if (wanted(NotifyChannelSet::Webhook) && !settings.generic_webhook.empty()) {
        if (!IsUsableWebhook(settings.generic_webhook, false, &problem))
            Problem(problems, "网络钩子未启用：" + problem);
        else
            channels.push_back(std::make_unique<GenericWebhook>(settings.generic_webhook));
    }
    return channels;
}

} // namespace shangque
