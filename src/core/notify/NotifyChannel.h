#pragma once
// Where alerts go: the desktop (through a sink the app implements with its tray icon), a 钉钉 custom
// robot, a 企业微信 group robot, or any web address that takes a JSON POST. A channel sends one message
// and says whether it arrived, may be tried again (network trouble, the robot's rate limit) or failed
// for good (bad token, bad signature). Channels run on the Notifier's workers, one worker per channel.
//
//   auto robot = std::make_unique<DingTalkRobot>(webhook, secret);
//   SendOutcome outcome = robot->Send(TestMessage(), stop);
//
// Reasons never hold the webhook address or the secret: they name the channel and the robot's answer.
#include "notify/NotifyMessage.h"

#include <functional>
#include <memory>
#include <stop_token>
#include <string>

namespace shangque {

struct SendOutcome {
    enum class Status { Sent, Retry, Failed };
    Status status = Status::Failed;
    std::string reason; // empty when sent

    bool sent() const { return status == Status::Sent; }
};

class NotifyChannel {
public:
    virtual ~NotifyChannel() = default;
    // The channel's name for messages: "钉钉机器人", "企业微信机器人", "网络钩子", "桌面提醒".
    virtual std::string Name() const = 0;
    virtual SendOutcome Send(const NotifyMessage& message, std::stop_token stop) = 0;
    // Messages the peer accepts per minute; 0: no limit.
    virtual int PerMinute() const { return 20; }
    // The longest text the peer takes, in bytes; the Notifier splits longer texts into several messages.
    virtual std::size_t MaxTextBytes() const { return 4000; }
};

// The window's desktop message; called on a Notifier worker (the app hands it to the UI thread). Returns
// "" when the message was shown, else why not (no tray icon): the message then counts as not delivered.
class DesktopNotifySink {
public:
    virtual ~DesktopNotifySink() = default;
    virtual std::string ShowDesktopMessage(const std::string& title, const std::string& text, std::stop_token stop)
        = 0;
};

class DesktopChannel : public NotifyChannel {
public:
    explicit DesktopChannel(std::shared_ptr<DesktopNotifySink> sink);
    std::string Name() const override { return "桌面提醒"; }
    SendOutcome Send(const NotifyMessage& message, std::stop_token stop) override;
    int PerMinute() const override { return 0; }
    std::size_t MaxTextBytes() const override { return 1u << 20; } // one notice, however long

private:
    std::shared_ptr<DesktopNotifySink> m_sink;
};

// A robot that takes {"msgtype":"text","text":{"content":…}} and answers {"errcode":0,…}.
class TextRobot : public NotifyChannel {
public:
    SendOutcome Send(const NotifyMessage& message, std::stop_token stop) override;

protected:
    explicit TextRobot(std::string webhook);
    // The address of one request (the 钉钉 robot signs it).
    virtual std::string RequestUrl() const { return m_webhook; }
    // The robot's error codes that mean "too many messages, try later".
    virtual bool IsRateLimitCode(long long code) const = 0;

    std::string m_webhook;
};

class DingTalkRobot : public TextRobot {
public:
    // An empty secret: the robot is not set to "加签" (it then checks keywords or addresses instead).
    DingTalkRobot(std::string webhook, std::string secret, std::function<long long()> clockMs = {});
    std::string Name() const override { return "钉钉机器人"; }
    std::size_t MaxTextBytes() const override { return 20000; } // its limit

protected:
    std::string RequestUrl() const override;
    bool IsRateLimitCode(long long code) const override { return code == 130101; }

private:
    std::string m_secret;
    std::function<long long()> m_clockMs;
};

class WeComRobot : public TextRobot {
public:
    explicit WeComRobot(std::string webhook)
        : TextRobot(std::move(webhook))
    {
    }
    std::string Name() const override { return "企业微信机器人"; }
    std::size_t MaxTextBytes() const override { return 2048; } // its limit

protected:
    bool IsRateLimitCode(long long code) const override { return code == 45009; }
};

// POSTs the message's JSON object; any 2xx answer counts as delivered.
class GenericWebhook : public NotifyChannel {
public:
    explicit GenericWebhook(std::string url)
        : m_url(std::move(url))
    {
    }
    std::string Name() const override { return "网络钩子"; }
    SendOutcome Send(const NotifyMessage& message, std::stop_token stop) override;
    int PerMinute() const override { return 0; }
    std::size_t MaxTextBytes() const override { return 1u << 20; }

private:
    std::string m_url;
};

// The text cut to at most `maxBytes` bytes on a character boundary, marked "…" when cut (for the robots'
// own error texts in a reason; alerts are split, never cut).
std::string CutText(const std::string& text, std::size_t maxBytes);

} // namespace shangque
