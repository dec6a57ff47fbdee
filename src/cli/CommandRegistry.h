#pragma once
// The subcommands of shangque-cli. Each tool adds its own in a file of its own under commands/:
//
//   #include "CommandRegistry.h"
//   SHANGQUE_CLI_COMMAND(RunSuggest, "suggest", "mine search-box suggestions of root words",
//                        "suggest [--depth N] WORD...")
//   {
//       OutputTable table(ctx.out(), ctx.format(), {"关键词"});
//       ...
//       return 0;
//   }
//
// The body sees `ctx` (CliContext&) and `args` (the arguments after the command name). "COMMAND --help"
// prints the usage line and summary without running the command.
#include "CliContext.h"

#include <functional>
#include <string>
#include <vector>

namespace shangque {

using CliCommandFunction = std::function<int(CliContext& ctx, const std::vector<std::string>& args)>;

struct CliCommand {
    std::string name;
    std::string summary;
    std::string usage;
    CliCommandFunction run;
};

class CommandRegistry {
public:
    static CommandRegistry& Instance();

    // False (and nothing changes) when a command of that name exists already.
    bool Add(CliCommand command);
    const CliCommand* Find(const std::string& name) const;
    // All commands sorted by name.
    std::vector<const CliCommand*> All() const;

private:
    std::vector<CliCommand> m_commands;
};

// Registers a command while the program starts (a static object per command file).
struct CommandRegistrar {
    CommandRegistrar(const char* name, const char* summary, const char* usage, CliCommandFunction run)
    {
        CommandRegistry::Instance().Add(CliCommand{name, summary, usage, std::move(run)});
    }
};

} // namespace shangque

#define SHANGQUE_CLI_COMMAND(function, name, summary, usage)                                                   \
    static int function(shangque::CliContext& ctx, const std::vector<std::string>& args);                      \
    static const shangque::CommandRegistrar function##Registrar{name, summary, usage, &function};              \
    static int function([[maybe_unused]] shangque::CliContext& ctx,                                            \
                        [[maybe_unused]] const std::vector<std::string>& args)
