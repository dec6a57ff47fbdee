/*
 * Holds the subcommands in one process-wide list; Add refuses an empty or repeated name through
 * Find's linear scan, and All returns pointers into that list sorted by name.
 */
#include "CommandRegistry.h"

#include <algorithm>

namespace shangque {

CommandRegistry& CommandRegistry::Instance()
{
    // Built on first use, so the registrar objects of other files can add commands whatever their
    // static initialization order.
    static CommandRegistry registry;
    return registry;
}

bool CommandRegistry::Add(CliCommand command)
{
    if (command.name.empty() || Find(command.name))
        return false;
    m_commands.push_back(std::move(command));
    return true;
}

const CliCommand* CommandRegistry::Find(const std::string& name) const
{
    for (const auto& command : m_commands) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

std::vector<const CliCommand*> CommandRegistry::All() const
{
    std::vector<const CliCommand*> all;
    for (const auto& command : m_commands)
        all.push_back(&command);
    std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return all;
}

} // namespace shangque
