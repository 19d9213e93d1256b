// What a scripted walk of the real app costs: the shell's walks of tests/cli, each run as the tests
// run it (tests/cli/run_script.sh: the app program on the script, in a fresh home, against its
// embedded sandbox, on virtual time), timed by the processor time of the run, every thread of the
// app and of its sandbox, user and system. Virtual time makes the run its work alone, so this is the
// figure a walk is held to (docs/PERFORMANCE.md); real time is reported beside it.
//
//   BM_ShellWalk/home_map       the home map's walk: a short walk, with no driver on the road
//   BM_ShellWalk/order_manager  the order manager's walk: 29 minutes of virtual time while a driver
//                               reports a position with a push every 5 s
//
// The iteration time is the processor time (seconds); counters: real_ms, the run's real time.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
  bool passed = false;
  double processorSeconds = 0;
  double realSeconds = 0;
};

// One run of tests/cli/run_script.sh on the script NAME.tlvo, expecting it to pass.
Run runWalk(const std::string& name) {
  const std::string runner = std::string(TLVO_CLI_SCRIPTS) + "/run_script.sh";
  const std::string script = std::string(TLVO_CLI_SCRIPTS) + "/" + name + ".tlvo";
  std::vector<std::string> words = {"bash", runner, TLVO_SHELL_PROGRAM, script, "0"};
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The walk's printout is of no interest here.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  Run run;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, "bash", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  // The script runner's figures hold the app's: it waits for the app before it ends.
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  run.processorSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  run.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

void BM_ShellWalk(benchmark::State& state, const char* name) {
  double real = 0;
  for (auto _ : state) {
    Run run = runWalk(name);
    if (!run.passed) {
      state.SkipWithError("the walk failed");
      return;
    }
    state.SetIterationTime(run.processorSeconds);
    real += run.realSeconds;
  }
  state.counters["real_ms"] = benchmark::Counter(real * 1000 / static_cast<double>(state.iterations()));
}
BENCHMARK_CAPTURE(BM_ShellWalk, home_map, "home_map")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_ShellWalk, order_manager, "order_manager")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
