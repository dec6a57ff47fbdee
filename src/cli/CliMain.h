#pragma once
// The whole command-line tool behind main(): parses the global options, applies them to the process
// (data folder, host overrides), finds the command in the CommandRegistry and runs it.
// Returns the exit code: 0 done, 1 the run failed, 2 usage error.
#include <iosfwd>
#include <string>
#include <vector>

namespace shangque {

inline constexpr const char* kCliVersion = "5.0";

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// The text of --help: synopsis, global options and the registered commands.
std::string CliHelpText();

} // namespace shangque
