#include "CliOptions.h"

namespace shangque {

namespace {

// Matches "--name VALUE" and "--name=VALUE"; advances i past what it used.
// Returns 0 when args[i] is not this option, 1 when it is and a value was read, -1 when the value is missing.
int TakeValue(const std::vector<std::string>& args, size_t& i, const std::string& name, std::string& value)
{
    const std::string& arg = args[i];
    if (arg == name) {
        if (i + 1 >= args.size())
            return -1;
        value = args[i + 1];
        i += 2;
        return 1;
    }
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        i += 1;
        return 1;
    }
    return 0;
}

} // namespace

bool SplitHostOverride(const std::string& text, std::string& key, std::string& url)
{
    auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    key = text.substr(0, eq);
    url = text.substr(eq + 1);
    return true;
}

namespace {

// One global option at args[i] (not --help/--version): 1 when taken (i advanced), 0 when args[i] is not one,
// -1 with `error` when its value is missing or wrong.
int TakeGlobalOption(const std::vector<std::string>& args, size_t& i, CliOptions& options, std::string& error)
{
    const std::string& arg = args[i];
    if (arg == "--notify") {
        options.notify = true;
        ++i;
        return 1;
    }
    std::string value;
    int r = 0;
    if ((r = TakeValue(args, i, "--data-dir", value)) != 0) {
        if (r < 0 || value.empty()) {
            error = "option --data-dir needs a folder";
            return -1;
        }
        options.data_dir = value;
        return 1;
    }
    if ((r = TakeValue(args, i, "--host", value)) != 0) {
        std::string key, url;
        if (r < 0 || !SplitHostOverride(value, key, url)) {
            error = "option --host needs KEY=URL";
            return -1;
        }
        options.hosts.emplace_back(key, url);
        return 1;
    }
    if ((r = TakeValue(args, i, "--proxy", value)) != 0) {
        if (r < 0) {
            error = "option --proxy needs [scheme://][user[:password]@]host:port (or \"\" for none)";
            return -1;
        }
        options.proxy = value;
        return 1;
    }
    if ((r = TakeValue(args, i, "--cookies-file", value)) != 0) {
        if (r < 0 || value.empty()) {
            error = "option --cookies-file needs a file";
            return -1;
        }
        options.cookies_file = value;
        return 1;
    }
    if ((r = TakeValue(args, i, "--format", value)) != 0) {
        if (r < 0) {
            error = "option --format needs tsv or json";
            return -1;
        }
        if (value == "tsv") {
            options.format = OutputFormat::Tsv;
        } else if (value == "json") {
            options.format = OutputFormat::Json;
        } else {
            error = "unknown output format '" + value + "' (use tsv or json)";
            return -1;
        }
        return 1;
    }
    return 0;
}

} // namespace

bool ParseCliOptions(const std::vector<std::string>& args, CliOptions& options, std::string& error)
{
    options = CliOptions{};
    size_t i = 0;
    while (i < args.size()) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            ++i;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            ++i;
            continue;
        }
        const int taken = TakeGlobalOption(args, i, options, error);
        if (taken < 0)
            return false;
        if (taken > 0)
            continue;
        if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option '" + arg + "'";
            return false;
        }
        options.command = arg;
        ++i;
        break;
    }
    // the global options may follow the command too ("refunds --watch --notify"); "--" ends them, and what
    // follows it is the command's own
    while (i < args.size()) {
        if (args[i] == "--") {
            options.command_args.insert(options.command_args.end(), args.begin() + static_cast<long>(i), args.end());
            break;
        }
        const int taken = TakeGlobalOption(args, i, options, error);
        if (taken < 0)
            return false;
        if (taken == 0)
            options.command_args.push_back(args[i++]);
    }
    return true;
}

} // namespace shangque
