// How soon the main window appears: the desktop program is started with --startup-time over a fresh data
// folder and the time from the start of the process to its "shown" line (written after the window's first
// paint) is measured; the program's own count from main() and its CPU time until then (loading of the
// libraries included) are reported beside it. Without a DISPLAY the offscreen platform is used.
//   build/bench/bench_window_start --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

void WindowShown(benchmark::State& state)
{
    if (!std::getenv("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto folder = std::filesystem::temp_directory_path() / ("bench_window_start_" + std::to_string(::getpid()));
    for (auto _ : state) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::vector<std::string> args = { SHANGQUE_APP_PATH, "--data-dir", folder.string(), "--startup-time" };
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        int fds[2];
        if (::pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            ::close(fds[0]);
            state.SkipWithError("cannot start the program");
            break;
        }
        std::string line;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            line += c;
        const double shownMs
            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (line.rfind("shown ", 0) != 0) {
            state.SkipWithError("the program did not report its window");
            break;
        }
        state.SetIterationTime(shownMs / 1e3);
        state.counters["shown_ms"] = shownMs;
        char* rest = nullptr;
        state.counters["from_main_ms"] = std::strtod(line.c_str() + 6, &rest);
        state.counters["cpu_ms"] = std::strtod(rest, nullptr);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(WindowShown)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
