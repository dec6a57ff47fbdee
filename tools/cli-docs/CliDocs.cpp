#include "CliDocs.h"

#include "CliMain.h"
#include "CommandRegistry.h"
#include "web/Hosts.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace shangque {

namespace {

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::string Trim(const std::string& text)
{
    const auto begin = text.find_first_not_of(' ');
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

// "--kind" from "[--kind", "--kind=VALUE]", "(--kind"; empty when the word is no option.
std::string OptionName(const std::string& word)
{
    const auto start = word.find("--");
    if (start == std::string::npos || (start > 0 && word.find_first_not_of("[(|\"'") < start))
        return {};
    size_t end = start + 2;
    while (end < word.size() && (std::islower(static_cast<unsigned char>(word[end]))
                                    || std::isdigit(static_cast<unsigned char>(word[end])) || word[end] == '-'))
        ++end;
    return end > start + 3 ? word.substr(start, end - start) : std::string{};
}

// The value placeholder that follows an option: "DIR", "N", "search|scene"; empty for a switch.
std::string ValueWord(const std::string& word)
{
    std::string value = word;
    while (!value.empty() && std::string("])").find(value.back()) != std::string::npos)
        value.pop_back();
    if (value.empty() || value.front() == '-' || value.front() == '[' || value == "|")
        return {};
    // "ID", "N", "GOODS_ID", "FILE.csv", "KEY=URL"
    const bool placeholder = std::isupper(static_cast<unsigned char>(value[0]))
        && (value.size() == 1 || !std::islower(static_cast<unsigned char>(value[1])));
    const bool choices = value.find('|') != std::string::npos && std::all_of(value.begin(), value.end(), [](char c) {
        return std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c))
            || c == '|' || c == '-' || c == '_';
    });
    return placeholder || choices ? value : std::string{};
}

std::vector<std::string> Choices(const std::string& value)
{
    std::vector<std::string> choices;
    if (value.find('|') == std::string::npos || std::any_of(value.begin(), value.end(), [](char c) {
            return std::isupper(static_cast<unsigned char>(c));
        }))
        return choices;
    std::string piece;
    std::istringstream in(value);
    while (std::getline(in, piece, '|'))
        if (!piece.empty())
            choices.push_back(piece);
    return choices;
}

void AddOption(std::vector<CliDocOption>& options, const std::string& name, const std::string& value)
{
    auto found = std::find_if(options.begin(), options.end(), [&](const auto& o) { return o.name == name; });
    if (found == options.end())
        options.push_back({ name, value, {}, Choices(value) });
    else if (found->value.empty() && !value.empty())
        *found = { name, value, {}, Choices(value) };
}

// roff: a text line with its backslashes and minus signs escaped and no leading control character.
std::string Roff(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out.front() == '.' || out.front() == '\''))
        out.insert(0, "\\&");
    return out;
}

std::string Joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const auto& word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

} // namespace

std::vector<CliDocOption> GlobalOptionsFromHelp(const std::string& helpText)
{
    std::vector<CliDocOption> options;
    std::istringstream in(helpText);
    bool inGlobals = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "Global options:") {
            inGlobals = true;
            continue;
        }
        if (!inGlobals)
            continue;
        if (line.empty() || line.front() != ' ')
            break;
        if (line.rfind("  --", 0) == 0) {
            // "  --format tsv|json    result rows ..."
            const auto gap = line.find("  ", 2);
            const std::string term = Trim(line.substr(0, gap));
            const auto words = Words(term);
            CliDocOption option { words.front(), words.size() > 1 ? words[1] : "", {}, {} };
            option.choices = Choices(option.value);
            option.text = gap == std::string::npos ? "" : Trim(line.substr(gap));
            options.push_back(option);
        } else if (!options.empty()) {
            options.back().text += " " + Trim(line);
        }
    }
    return options;
}

std::vector<CliDocOption> OptionsOfUsage(const std::string& usage, const std::string& summary)
{
    std::vector<CliDocOption> options;
    const auto words = Words(usage);
    for (size_t i = 0; i < words.size(); ++i) {
        std::string word = words[i];
        const std::string name = OptionName(word);
        if (name.empty())
            continue;
        std::string value;
        if (const auto eq = word.find('='); eq != std::string::npos && word.find(name) < eq)
            value = ValueWord(word.substr(eq + 1));
        else if (word.find(']') == std::string::npos && i + 1 < words.size())
            value = ValueWord(words[i + 1]);
        AddOption(options, name, value);
    }
    for (const auto& word : Words(summary)) {
        const std::string name = OptionName(word);
        if (!name.empty())
            AddOption(options, name, "");
    }
    AddOption(options, "--help", "");
    return options;
}

std::vector<CliDocCommand> DocumentedCommands()
{
    std::vector<CliDocCommand> commands;
    for (const CliCommand* command : CommandRegistry::Instance().All()) {
        const std::string usage = command->usage.empty() ? command->name : command->usage;
        commands.push_back({ command->name, usage, command->summary, OptionsOfUsage(usage, command->summary) });
    }
    return commands;
}

std::string CliManualPage(const std::string& version)
{
    const std::string help = CliHelpText();
    std::ostringstream page;
    page << ".\\\" Generated by shangque-cli-docs from the help of shangque-cli " << version << "; do not edit.\n"
         << ".TH SHANGQUE\\-CLI 1 \"\" \"shangque\\-cli " << Roff(version) << "\" \"User Commands\"\n"
         << ".SH NAME\n"
         << "shangque\\-cli \\- the tools of the 商鹊 merchant toolbox without a window\n"
         << ".SH SYNOPSIS\n"
         << ".B shangque\\-cli\n"
         << "[\\fIglobal options\\fR] \\fICOMMAND\\fR [\\fIARGS\\fR...]\n"
         << ".SH DESCRIPTION\n"
         << "Keyword research, rank lookups and their histories, competitor, group-order and refund watches, and the "
            "merchant-backend tools of the desktop program 商鹊 (shangque), for scripts, cron jobs and services. "
            "Result rows go to standard output as tab-separated lines with a header line (or JSON objects with "
            "\\fB\\-\\-format json\\fR); messages go to standard error.\n"
         << ".PP\n"
         << "Global options may stand before the command. \\fICOMMAND\\fR \\fB\\-\\-help\\fR prints the usage "
            "line of one command.\n"
         << ".SH GLOBAL OPTIONS\n";
    for (const auto& option : GlobalOptionsFromHelp(help)) {
        page << ".TP\n.B " << Roff(option.name);
        if (!option.value.empty())
            page << " \" \\fI" << Roff(option.value) << "\\fR";
        page << "\n" << Roff(option.text) << "\n";
    }
    page << ".SH COMMANDS\n";
    for (const auto& command : DocumentedCommands()) {
        page << ".TP\n.B " << Roff(command.name) << "\n";
        page << "shangque\\-cli " << Roff(command.usage) << "\n.br\n" << Roff(command.summary) << "\n";
    }
    page << ".SH EXIT STATUS\n"
         << "0 when the run was completed, 1 when it failed (network, database, refused by the platform), 2 for a "
            "usage error.\n"
         << ".SH ENVIRONMENT\n"
         << ".TP\n.B SHANGQUE_PROXY_PASSWORD\n"
         << "the password of the proxy user of section [proxy] of the settings file.\n"
         << ".TP\n.B XDG_DATA_HOME\n"
         << "the user's data folder; the program's data lives in its folder shangque.\n"
         << ".SH FILES\n"
         << "The data folder is the one given with \\fB\\-\\-data\\-dir\\fR; without it the folder \\fIdata\\fR "
            "beside the program when it exists, otherwise \\fI$XDG_DATA_HOME/shangque\\fR "
            "(\\fI~/.local/share/shangque\\fR). It holds the settings file \\fIsetsoft.ini\\fR (hosts, proxy, "
            "alert channels), the rank histories \\fIKeywords.mdb\\fR and \\fIListRanking.mdb\\fR, the "
            "competitor samples \\fIdata.db\\fR and the monitored goods ids \\fIidjl\\fR, among others.\n"
         << ".SH EXAMPLES\n"
         << ".nf\n"
         << "shangque\\-cli suggest 连衣裙\n"
         << "shangque\\-cli \\-\\-notify keyword\\-rank \\-\\-goods 880001 女鞋 雪地靴\n"
         << "shangque\\-cli \\-\\-cookies\\-file shop.cookies refunds \\-\\-watch\n"
         << "shangque\\-cli \\-\\-format json keyword\\-history \\-\\-goods 880001\n"
         << ".fi\n"
         << ".SH SEE ALSO\n"
         << "The README of the program, and \\fBshangque\\-cli\\fR \\fB\\-\\-help\\fR.\n";
    return page.str();
}

std::string CliBashCompletion()
{
    const auto globals = GlobalOptionsFromHelp(CliHelpText());
    const auto commands = DocumentedCommands();
    std::vector<std::string> globalNames, globalValued, commandNames, hostWords;
    for (const auto& option : globals) {
        globalNames.push_back(option.name);
        if (!option.value.empty())
            globalValued.push_back(option.name);
    }
    for (const auto& command : commands)
        commandNames.push_back(command.name);
    for (const auto& key : Hosts::Keys())
        hostWords.push_back(key + "=");

    // One case line per option value: directories, files, word lists.
    auto valueCases = [](const std::string& pattern, const std::vector<CliDocOption>& options, std::ostream& out) {
        for (const auto& option : options) {
            if (option.value.empty())
                continue;
            out << "        " << pattern << option.name << ")\n            ";
            if (!option.choices.empty())
                out << "COMPREPLY=($(compgen -W \"" << Joined(option.choices) << "\" -- \"$cur\"))";
            else if (option.value == "DIR")
                out << "COMPREPLY=($(compgen -d -- \"$cur\"))";
            else if (option.value.find("FILE") != std::string::npos)
                out << "COMPREPLY=($(compgen -f -- \"$cur\"))";
            else
                out << "COMPREPLY=()";
            out << "\n            return ;;\n";
        }
    };

    std::ostringstream script;
    script << "# bash completion for shangque-cli. Generated by shangque-cli-docs from the tool's command table; "
              "do not edit.\n"
           << "_shangque_cli()\n{\n"
           << "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           << "    local globals=\"" << Joined(globalNames) << "\"\n"
           << "    local commands=\"" << Joined(commandNames) << "\"\n"
           << "    local command=\"\" i\n"
           << "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
           << "        case ${COMP_WORDS[i]} in\n";
    if (!globalValued.empty()) {
        std::string alternatives;
        for (const auto& name : globalValued)
            alternatives += (alternatives.empty() ? "" : "|") + name;
        script << "            " << alternatives << ") ((i++)) ;;\n";
    }
    script << "            -*) ;;\n"
           << "            *) command=${COMP_WORDS[i]}; break ;;\n"
           << "        esac\n"
           << "    done\n"
           << "    case $prev in\n"
           << "        --host)\n"
           << "            compopt -o nospace 2>/dev/null\n"
           << "            COMPREPLY=($(compgen -W \"" << Joined(hostWords) << "\" -- \"$cur\"))\n"
           << "            return ;;\n";
    std::vector<CliDocOption> otherGlobals;
    for (const auto& option : globals)
        if (option.name != "--host")
            otherGlobals.push_back(option);
    valueCases("", otherGlobals, script);
    script << "    esac\n"
           << "    if [[ -z $command ]]; then\n"
           << "        if [[ $cur == -* ]]; then\n"
           << "            COMPREPLY=($(compgen -W \"$globals\" -- \"$cur\"))\n"
           << "        else\n"
           << "            COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))\n"
           << "        fi\n"
           << "        return\n"
           << "    fi\n"
           << "    case $command:$prev in\n";
    for (const auto& command : commands)
        valueCases(command.name + ":", command.options, script);
    script << "    esac\n"
           << "    local options=\"\"\n"
           << "    case $command in\n";
    for (const auto& command : commands) {
        std::vector<std::string> names;
        for (const auto& option : command.options)
            names.push_back(option.name);
        script << "        " << command.name << ") options=\"" << Joined(names) << "\" ;;\n";
    }
    script << "    esac\n"
           << "    if [[ $cur == -* ]]; then\n"
           << "        COMPREPLY=($(compgen -W \"$options $globals\" -- \"$cur\"))\n"
           << "    else\n"
           << "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           << "    fi\n"
           << "}\n"
           << "complete -F _shangque_cli shangque-cli\n";
    return script.str();
}

} // namespace shangque
