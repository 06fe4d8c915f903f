// Start-up benchmark: time from starting a process to the first paint of its main window,
// offscreen, for the program and for a minimal Qt program showing an empty QMainWindow, taken
// in turns in the same run. Each program writes "tavrimoor-startup: <what>" when it gets
// there (the program's start-up probe); the process is then ended.
//
// bench_startup <runs> <program> <floor program>
#include "../BenchResult.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

struct Sample
{
    double ms = -1;
    std::string what;
};

Sample timeOne(const std::string &program)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    pid_t pid = 0;
    const double start = nowMs();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    Sample sample;
    if (spawned != 0) {
        close(out[0]);
        return sample;
    }
    const std::string marker = "tavrimoor-startup: ";
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
        const size_t at = text.find(marker);
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            sample.ms = nowMs() - start;
            sample.what = text.substr(at + marker.size(), text.find('\n', at) - at - marker.size());
            break;
        }
    }
    close(out[0]);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return sample;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_startup <runs> <program> <floor program>\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const std::string program = argv[2], floor = argv[3];
    std::vector<double> ours, base;
    std::string ourWhat;
    // One run of each first, not counted: the files they load are then in the page cache.
    timeOne(program);
    timeOne(floor);
    for (int i = 0; i < runs; ++i) {
        const Sample a = timeOne(program);
        const Sample b = timeOne(floor);
        if (a.ms < 0 || b.ms < 0) {
            std::fprintf(stderr, "run %d: a program ended without reporting its start-up\n", i + 1);
            return 1;
        }
        ours.push_back(a.ms);
        base.push_back(b.ms);
        ourWhat = a.what;
    }
    const double m = median(ours), f = median(base);
    std::printf("runs: %d, offscreen\n", runs);
    std::printf("tavrimoor  (%s): median %.1f ms  (min %.1f, max %.1f)\n", ourWhat.c_str(), m,
                *std::min_element(ours.begin(), ours.end()),
                *std::max_element(ours.begin(), ours.end()));
    std::printf("empty QMainWindow (painted): median %.1f ms  (min %.1f, max %.1f)\n", f,
                *std::min_element(base.begin(), base.end()),
                *std::max_element(base.begin(), base.end()));
    std::printf("ratio %.2f (target <= 2), program %s 300 ms\n", m / f, m < 300 ? "under" : "over");
    BenchResult("start to the main window painted vs an empty QMainWindow, median", m, f, "ms",
                "x<=2 <300");
    if (ourWhat == "no-main-window")
        std::printf("note: there is no main window yet; the program's time runs up to the point "
                    "where it would be created (CreateMainWindow).\n");
    return 0;
}
