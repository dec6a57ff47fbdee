// "hosts": the base URL in force for every host key (after the settings file and --host), one row each.
#include "CommandRegistry.h"
#include "OutputTable.h"
#include "web/Hosts.h"

SHANGQUE_CLI_COMMAND(RunHosts, "hosts", "list the base URL in force for every host key", "hosts")
{
    if (!args.empty())
        return ctx.UsageError("takes no arguments");
    shangque::OutputTable table(ctx.out(), ctx.format(), {"key", "url"});
    for (const std::string& key : shangque::Hosts::Keys())
        table.AddRow({key, shangque::Hosts::Get(key)});
    return 0;
}
