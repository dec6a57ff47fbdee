#pragma once
// The global options of shangque-cli, before the command name or among its arguments (up to a "--"):
//   [--data-dir DIR] [--host KEY=URL]... [--proxy URL] [--cookies-file FILE] [--format tsv|json] [--notify] COMMAND ARGS...
//   COMMAND ARGS... [--notify] [--data-dir DIR] ...
// Both "--opt VALUE" and "--opt=VALUE" are accepted. Parsing only checks the shape; RunCli checks host keys.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace shangque {

enum class OutputFormat { Tsv, Json };

struct CliOptions {
    std::string data_dir;
    std::vector<std::pair<std::string, std::string>> hosts; // key, base URL, in the order given
    std::string cookies_file;
    std::optional<std::string> proxy; // --proxy URL ("" = no proxy, also none from the settings file)
    OutputFormat format = OutputFormat::Tsv;
    bool notify = false;              // send the command's alerts through the configured channels
    bool help = false;
    bool version = false;
    std::string command;              // empty when none was given
    std::vector<std::string> command_args;
};

// Fills `options` and returns true, or returns false with a one-line `error` for the user.
bool ParseCliOptions(const std::vector<std::string>& args, CliOptions& options, std::string& error);

// "KEY=URL" -> key and URL; false when there is no "=" or the key is empty.
bool SplitHostOverride(const std::string& text, std::string& key, std::string& url);

} // namespace shangque
