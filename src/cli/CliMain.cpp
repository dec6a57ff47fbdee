/*
 * Runs one command-line invocation. RunCli parses the global options, answers --version and
 * --help, checks the --host values and looks the command up in the registry. Only then does it
 * check --proxy and apply the data folder, hosts and proxy to the process before calling the
 * command. Each refusal on the way returns 2 through UsageError, and the command's own return
 * value becomes the exit code. CliHelpText builds the global help from fixed text plus the names
 * and summaries of the registered commands.
 */
#include "CliMain.h"

#include "CliContext.h"
#include "CliOptions.h"
#include "CommandRegistry.h"
#include "store/DataFolder.h"
#include "store/SettingsFile.h"
#include "web/Hosts.h"
#include "web/HostsSettings.h"
#include "web/ProxySettings.h"

#include <algorithm>
#include <iostream>
#include <cstdlib>
#include <sstream>

namespace shangque {

namespace {

void PrintCommandHelp(const CliCommand& command, std::ostream& out)
{
    // Without a usage line, the bare command name is shown.
    out << "usage: shangque-cli [global options] " << (command.usage.empty() ? command.name : command.usage) << '\n';
    if (!command.summary.empty())
        out << '\n' << command.summary << '\n';
}

// Checks the --host values. False with a message (usage error) when one is refused.
bool CheckHosts(const CliContext& ctx)
{
    // The first bad key or URL stops the check after one message.
    for (const auto& [key, url] : ctx.options().hosts) {
        if (!Hosts::IsKnownKey(key)) {
            std::string known;
            for (const auto& name : Hosts::Keys())
                known += (known.empty() ? "" : ", ") + name;
            ctx.UsageError("unknown host key '" + key + "' (known keys: " + known + ")");
            return false;
        }
        if (!Hosts::IsValidBaseUrl(url)) {
            ctx.UsageError("host " + key + ": '" + url + "' is not an http or https URL");
            return false;
        }
    }
    return true;
}

// Checks --proxy. False with a message (usage error) when it is not a proxy address.
bool CheckProxy(const CliContext& ctx, ProxyConfig& proxy)
{
    if (!ctx.options().proxy)
        return true;
    std::string error;
    if (!ProxySettings::Parse(*ctx.options().proxy, proxy, error)) {
        ctx.UsageError("--proxy: " + error);
        return false;
    }
    return true;
}

// Applies --data-dir, --host and --proxy for this run.
void ApplyGlobals(const CliContext& ctx, const ProxyConfig& proxyOption)
{
    const CliOptions& options = ctx.options();
    DataFolder::Set(options.data_dir); // empty: the default folder
    // The order matters: reset, then the settings file's hosts, then the --host overrides, so a
    // --host value wins over the settings file.
    Hosts::Reset();
    // The configured hosts and proxy (sections "hosts" and "proxy" of the settings file), then this
    // run's overrides.
    SettingsFile settings(SettingsFile::DefaultPath());
    ProxyConfig proxy;
    // When the settings file cannot be loaded, the proxy stays a default ProxyConfig unless
    // --proxy is given.
    if (settings.Load()) {
        LoadHosts(settings); // read only: a command-line run does not rewrite the user's settings
        proxy = ProxySettings::FromSettings(settings);
        // the window keeps the password in the secret store; a command-line run takes it from here
        if (const char* password = std::getenv("SHANGQUE_PROXY_PASSWORD"); password && !proxy.user.empty())
            proxy.password = password;
    }
    // --proxy replaces the whole proxy from the settings file, including any password taken from
    // the environment.
    if (options.proxy)
        proxy = proxyOption;
    ProxySettings::Set(proxy);
    for (const auto& [key, url] : options.hosts)
        Hosts::Override(key, url);
}

} // namespace

std::string CliHelpText()
{
    std::ostringstream text;
    text << "usage: shangque-cli [--data-dir DIR] [--host KEY=URL]... [--proxy URL] [--cookies-file FILE]"
            " [--format tsv|json] [--notify] COMMAND [ARGS...]\n"
            "\n"
            "Global options:\n"
            "  --data-dir DIR       keep every data file of the program in DIR (default: the folder data beside the\n"
            "                       program when it exists, else $XDG_DATA_HOME/shangque or ~/.local/share/shangque)\n"
            "  --host KEY=URL       use URL as the base of host KEY for this run (repeatable)\n"
            "  --proxy URL          send every request through this proxy: [scheme://][user[:password]@]host:port\n"
            "                       (\"\" for none; default: section [proxy] of the settings file, its password\n"
            "                       from the environment variable SHANGQUE_PROXY_PASSWORD)\n"
            "  --cookies-file FILE  cookie text of a logged-in shop, for the merchant-backend commands\n"
            "  --format tsv|json    result rows as tab-separated lines (default) or one JSON object per line\n"
            "  --notify             send the command's alerts (new group orders and refunds, competitor growth,\n"
            "                       rank drops) to the channels of section [notify] of the settings file\n"
            "  --help               this text; COMMAND --help describes one command\n"
            "  --version            the program's version\n"
            "\n"
            "Commands:\n";
    auto commands = CommandRegistry::Instance().All();
    // The longest name sets the column width, so every summary starts two spaces after it; for
    // example, with "orders" and "categories", "orders" is followed by 6 spaces.
    size_t width = 0;
    for (auto* command : commands)
        width = std::max(width, command->name.size());
    if (commands.empty())
        text << "  (none)\n";
    for (auto* command : commands)
        text << "  " << command->name << std::string(width - command->name.size() + 2, ' ') << command->summary
             << '\n';
    text << "\nExit status: 0 done, 1 the run failed, 2 usage error.\n";
    return text.str();
}

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    CliOptions options;
    std::string error;
    bool parsed = ParseCliOptions(args, options, error);
    // The context is built before the parse result is checked, so even a parse error can be
    // reported through UsageError.
    CliContext ctx(options, in, out, err);
    if (!parsed)
        return ctx.UsageError(error);
    // --version is handled before --help, and both before the command lookup, so neither needs a
    // command.
    if (options.version) {
        out << "shangque-cli " << kCliVersion << '\n';
        return 0;
    }
    if (options.help) {
        out << CliHelpText();
        return 0;
    }
    // CheckHosts has already printed its message.
    if (!CheckHosts(ctx))
        return 2;
    if (options.command.empty())
        return ctx.UsageError("no command given");
    const CliCommand* command = CommandRegistry::Instance().Find(options.command);
    if (!command) {
        std::string name = options.command;
        // ctx holds the options by reference, so clearing the name makes UsageError print plain
        // "shangque-cli:" and the global help hint.
        options.command.clear();
        return ctx.UsageError("unknown command '" + name + "'");
    }
    const auto& command_args = options.command_args;
    // "--help" anywhere in the command's arguments, even after "--" or as an option's value, shows
    // help instead of running.
    if (std::find(command_args.begin(), command_args.end(), "--help") != command_args.end()) {
        PrintCommandHelp(*command, out);
        return 0;
    }
    ProxyConfig proxy;
    // The proxy is checked only once the command is known, so --help works even with a bad
    // --proxy.
    if (!CheckProxy(ctx, proxy))
        return 2;
    ApplyGlobals(ctx, proxy);
    return command->run(ctx, command_args);
}

} // namespace shangque
