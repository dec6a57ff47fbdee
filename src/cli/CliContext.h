#pragma once
// What a command receives besides its own arguments: the parsed global options and the three
// streams. Commands write results through an OutputTable on `out` and messages through Message()
// (standard error, one line each), and return 0 (done), 1 (the run failed) or 2 (usage error).
#include "CliOptions.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace shangque {

class CliContext {
public:
    CliContext(const CliOptions& options, std::istream& in, std::ostream& out, std::ostream& err)
        : m_options(options), m_in(in), m_out(out), m_err(err)
    {
    }

    const CliOptions& options() const { return m_options; }
    OutputFormat format() const { return m_options.format; }
    std::istream& in() const { return m_in; }
    std::ostream& out() const { return m_out; }
    std::ostream& err() const { return m_err; }

    // One message line on standard error; line breaks inside the text become spaces.
    void Message(const std::string& text) const;
    // Prints each message, then `detail` when not empty; returns 1 for `return ctx.RunFailed(...)`.
    int RunFailed(const std::vector<std::string>& messages, const std::string& detail = {}) const;

    // Prints "shangque-cli COMMAND: text" and a hint to --help; returns 2 for `return ctx.UsageError(...)`.
    int UsageError(const std::string& text) const;

private:
    const CliOptions& m_options;
    std::istream& m_in;
    std::ostream& m_out;
    std::ostream& m_err;
};

} // namespace shangque
