#pragma once
// Runs the shangque-cli program as a child process and collects its exit code and both streams.
#include <string>
#include <vector>

namespace shangque::test {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

CliRun RunCliProcess(const std::vector<std::string>& args, const std::string& input = {});

} // namespace shangque::test
