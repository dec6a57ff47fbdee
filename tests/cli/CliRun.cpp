/*
 * Runs shangque-cli as a child through posix_spawn with standard input, output and error
 * redirected to the files "in", "out" and "err" of a temporary folder, then reads those files
 * back. RunCliProcess writes the input, spawns and waits in one call. CliChild keeps the folder
 * and process id, so a test can read the files while the program runs and later signal it. Both
 * paths share SpawnCli and Collect, and a process id of -1 marks a program that never started or
 * was already collected.
 */
#include "CliRun.h"

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <csignal>
#include <unistd.h>

namespace shangque::test {
namespace {

// Starts shangque-cli with its standard streams on the files "in", "out" and "err" of `dir`; the
// process id, or -1 when it did not start.
pid_t SpawnCli(const std::vector<std::string>& args, const TempDir& dir)
{
    const std::string in = (dir / "in").string(), out = (dir / "out").string(), err = (dir / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // "in" is opened without O_CREAT, so both callers write it before spawning.
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // argv[0] is the program path, followed by the test's arguments.
    std::vector<std::string> all{SHANGQUE_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers point into `all`, so `all` must live until posix_spawn returns; the terminating
    // nullptr is required by exec.
    for (auto& arg : all)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const bool started = posix_spawn(&pid, SHANGQUE_CLI_PATH, &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : -1;
}

// Waits for the program to end (when it started) and reads what it wrote.
CliRun Collect(pid_t pid, const TempDir& dir)
{
    CliRun run;
    int status = 0;
    // exitCode stays -1 when the program did not start, when waitpid fails, or when the program
    // was ended by a signal rather than by exit.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.out = ReadFileBytes(dir / "out");
    run.err = ReadFileBytes(dir / "err");
    return run;
}

} // namespace

CliRun RunCliProcess(const std::vector<std::string>& args, const std::string& input)
{
    TempDir dir;
    WriteFileBytes(dir / "in", input);
    return Collect(SpawnCli(args, dir), dir);
}

CliChild::CliChild(const std::vector<std::string>& args)
{
    WriteFileBytes(m_dir / "in", "");
    m_pid = SpawnCli(args, m_dir);
}

CliChild::~CliChild()
{
    // Kills and reaps a child that was never stopped, so it does not outlive the test.
    if (m_pid > 0)
        Stop(SIGKILL);
}

std::string CliChild::Out() const
{
    return ReadFileBytes(m_dir / "out");
}

std::string CliChild::Err() const
{
    return ReadFileBytes(m_dir / "err");
}

CliRun CliChild::Stop(int signal)
{
    if (m_pid > 0)
        ::kill(m_pid, signal);
    const CliRun run = Collect(m_pid, m_dir);
    // After this, the destructor, Signal and Running do nothing.
    m_pid = -1;
    return run;
}

void CliChild::Signal(int signal)
{
    if (m_pid > 0)
        ::kill(m_pid, signal);
}

bool CliChild::Running() const
{
    if (m_pid <= 0)
        return false;
    siginfo_t info {};
    // WNOWAIT leaves the child waitable so Stop can still reap it; with WNOHANG, si_pid stays 0
    // from the zeroed info while the child has not ended.
    return ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

} // namespace shangque::test
