/*
 * Writes a command's messages to the error stream, one line each, and maps usage errors and failed
 * runs to exit codes 2 and 1.
 */
#include "CliContext.h"

#include <ostream>

namespace shangque {

int CliContext::RunFailed(const std::vector<std::string>& messages, const std::string& detail) const
{
    for (const std::string& message : messages)
        Message(message);
    if (!detail.empty())
        Message(detail);
    return 1;
}

void CliContext::Message(const std::string& text) const
{
    std::string line = text;
    for (char& c : line) {
        // Inner line breaks become spaces, so each message stays a single line.
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    m_err << line << '\n';
    // Flushed at once, so each line reaches the stream before the command goes on.
    m_err.flush();
}

int CliContext::UsageError(const std::string& text) const
{
    std::string who = "shangque-cli";
    if (!m_options.command.empty())
        who += " " + m_options.command;
    Message(who + ": " + text);
    // With command "orders" the hint reads "Try 'shangque-cli orders --help'."; with no command it
    // reads "Try 'shangque-cli --help'.".
    Message("Try 'shangque-cli " + (m_options.command.empty() ? std::string() : m_options.command + " ") +
            "--help'.");
    return 2;
}

} // namespace shangque
