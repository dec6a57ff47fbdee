#pragma once
// The manual page and the bash completion of shangque-cli, both made from the tool itself: the global
// options from the text of --help, the commands with their usage lines and summaries from the
// CommandRegistry. The build writes them with the program shangque-cli-docs, so they never drift from
// the tool.
#include <string>
#include <vector>

namespace shangque {

struct CliDocOption {
    std::string name;                 // "--format"
    std::string value;                // "tsv|json", "DIR", "" for a switch
    std::string text;                 // its description (global options only)
    std::vector<std::string> choices; // "tsv", "json" when the value is a list of words
};

struct CliDocCommand {
    std::string name;
    std::string usage;
    std::string summary;
    std::vector<CliDocOption> options; // from the usage line, then those that only the summary names
};

// The global options as the "Global options:" part of the help text lists them.
std::vector<CliDocOption> GlobalOptionsFromHelp(const std::string& helpText);
// The options named in a usage line ("plans --kind search|scene [--dry-run] WORD...") and a summary.
std::vector<CliDocOption> OptionsOfUsage(const std::string& usage, const std::string& summary);
// Every registered command, sorted by name.
std::vector<CliDocCommand> DocumentedCommands();

// The manual page (roff, section 1).
std::string CliManualPage(const std::string& version);
// The bash completion script.
std::string CliBashCompletion();

} // namespace shangque
