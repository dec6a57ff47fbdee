#pragma once
// Runs the shangque-cli program as a child process and collects its exit code and both streams: to its
// end (RunCliProcess), or until the test sends it a signal (CliChild, for the --watch commands).
#include "TempDir.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace shangque::test {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

CliRun RunCliProcess(const std::vector<std::string>& args, const std::string& input = {});

// A running shangque-cli with empty standard input; what it writes can be read while it runs.
//
//     CliChild child({ "--data-dir", dir.str(), "refunds", "--watch" });
//     ... wait until child.Out() shows a pass ...
//     const CliRun run = child.Stop(SIGINT);
class CliChild {
public:
    explicit CliChild(const std::vector<std::string>& args);
    ~CliChild();
    CliChild(const CliChild&) = delete;
    CliChild& operator=(const CliChild&) = delete;

    bool Started() const { return m_pid > 0; }
    // Its standard output so far.
    std::string Out() const;
    // Its standard error so far.
    std::string Err() const;
    // Sends the signal and waits for the program to end.
    CliRun Stop(int signal);
    // Sends a signal and goes on.
    void Signal(int signal);
    // Not ended yet.
    bool Running() const;

private:
    TempDir m_dir;
    pid_t m_pid = -1;
};

} // namespace shangque::test
