// "notify-test": sends one test message through the alert channels of the settings file (section
// [notify]), all of them or the one of --channel, and waits for the answer.
#include "CliArgs.h"
#include "CliNotify.h"
#include "CommandRegistry.h"

namespace {

using namespace shangque;

} // namespace

SHANGQUE_CLI_COMMAND(RunNotifyTest, "notify-test",
    "send one test message to the alert channels of section [notify] of the settings file (钉钉, 企业微信, "
    "webhook) and wait for it to arrive; exit 1 with the reason when it could not be delivered",
    "notify-test [--channel dingtalk|wecom|webhook]")
{
    CliArgs parsed;
    std::string error;
    if (!parsed.Parse(args, { "--channel" }, {}, error))
        return ctx.UsageError(error);
    if (!parsed.positional().empty())
        return ctx.UsageError("unexpected argument \"" + parsed.positional().front() + "\"");
    NotifyChannelSet set = NotifyChannelSet::All;
    if (parsed.Has("--channel")) {
        const std::string channel = parsed.Value("--channel");
        if (channel == "dingtalk")
            set = NotifyChannelSet::DingTalk;
        else if (channel == "wecom")
            set = NotifyChannelSet::WeCom;
        else if (channel == "webhook")
            set = NotifyChannelSet::Webhook;
        else
            return ctx.UsageError("--channel must be dingtalk, wecom or webhook");
    }
    CliNotify notify;
    if (!notify.Open(ctx, set))
        return 1;
    notify.Post(TestMessage());
    const int code = notify.Finish(ctx, 0);
    if (code == 0)
        ctx.Message("测试消息已发送");
    return code;
}
