// Launch to the home map with the automatic login, against an in-process sandbox, for a customer
// with 0, 100 and 1,000 orders more than the seeded ones; and the sandbox's login reply alone.
//
// BM_LaunchGoals measures, in one run, the figures the launch is held to (docs/PERFORMANCE.md):
//   launch_100_ms         launch to the home map with 100 orders (the median of its runs)
//   launch_100_over_0     that launch over the same launch without orders
//   launch_1000_ms        the same with 1,000 orders
//   per_order_us          what each order adds: (launch_1000_ms - launch_0_ms) / 1000
//   longest_task_1000_ms  the longest main-thread task or timer action of the launches at 1,000
//                         orders (the run loop's own figure; the worst run)
//   sandbox_login_100_ms  the sandbox's login reply for 100 orders, timed on the server side alone
//                         (no HTTP, no decoding in the app; the median of its runs)
// with the run loop's own figures at 1,000 orders (tasks, wake-ups), the time until the launch has
// settled (background writes done) and the process's peak memory (the sandbox's included: it runs
// in the same process).
//
// BM_LaunchToHomeMap and BM_SandboxLoginReply give the same measurements one size at a time;
// BM_RelaunchToHomeMap the launch over a local file that a first launch in the same home filled.
//
// BM_RidesGoals: a customer with 5,000 finished rides, each with its track as the sandbox's drivers
// leave it (258 points), signs in (a launch in a fresh home), launches again signed in, and opens the
// history and the order manager's three tabs. For each step: its time (to the home map, or to the
// screen's rows), the longest main-thread task, the process's peak memory during it (VmHWM reset
// before each step; the sandbox's store is in it) and what the step added to what the process held
// before it; and the bytes of the login reply and the history.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_delegate.h"
#include "bench_support.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/type_name.h"
#include "platform/net/http_client.h"
#include "platform/ui/application.h"
#include "platform/ui/screen_registry.h"
#include "sandbox/server.h"
#include "store/user_defaults_keys.h"
#include "tests/support/rides.h"
#include "tracking/order_history_vc.h"
#include "tracking/tl_order_manager_view_controller.h"

namespace {

using benchsupport::Clock;
using benchsupport::millisecondsSince;
using benchsupport::Sandbox;
using Keys = tlvo::UserDefaultsKeys;

constexpr long long kDemoCustomer = 57;
// The sandbox's password hashing is kept cheap here: its cost is a setting, and it is paid once a
// login whatever the orders.
constexpr int kBenchPasswordIterations = 1000;

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double peakMemoryMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

void addOrders(sandbox::Server& server, int count) {
  for (int i = 0; i < count; ++i) {
    server.store().createOrder({{"owner_id", kDemoCustomer},
                                {"walker_type_id", 1},
                                {"status", 10},
                                {"created_at", "2026-01-01 10:00:00"},
                                {"starting_address", "深圳市南山区科技园, A 座"},
                                {"starting_latitude", 22.54},
                                {"starting_longitude", 113.95},
                                {"destination_address", "福田区会展中心"},
                                {"destination_latitude", 22.53},
                                {"destination_longitude", 114.05},
                                {"estimate_distance", 12.5},
                                {"total_cost", 68.5},
                                {"bill", {{"id", 5000 + i}, {"total", 68.5}, {"distance", 12.5}}}});
  }
}

bool homeMapShown() {
  auto app = tlvo::sharedAppDelegate();
  if (!app || !app->mainNavigationController) return false;
  auto top = app->mainNavigationController->topViewController();
  return top && top->storyboardIdentifier() == tlvo::StoryboardScreenIds::kOrderMapVC;
}

struct Launch {
  bool reached = false;
  double homeMapMs = 0;      // launch() to the home map as the top screen
  double settledMs = 0;      // launch() until nothing is left running (background writes too)
  double longestTaskMs = 0;  // the run loop's longest task or timer action, the launch call included
  std::string longestTask;   // which: "launch()" or the callable's type
  double tasks = 0;          // tasks and timer actions run
  double wakeUps = 0;
};

// A new process's app in the current home: a fresh UI layer and delegate (the application holds it
// weakly: the caller keeps it).
std::shared_ptr<tlvo::AppDelegate> startApp() {
  ui::resetForTesting();
  auto delegate = std::make_shared<tlvo::AppDelegate>();
  ui::Application::shared().setDelegate(delegate);
  foundation::RunLoop::main().drain();
  return delegate;
}

void endApp() {
  foundation::RunLoop::main().drain();
  ui::Application::shared().setDelegate({});
  ui::resetForTesting();
}

// One launch in a fresh home whose preferences hold the demo customer's phone and password; with
// `again`, the launch after a first one there, over the local file the first one filled.
// A fresh home whose preferences hold the demo customer's phone and password; its folder.
std::string homeWithStoredLogin() {
  const std::string home = foundation::Paths::makeTemporaryDirectory("tlvo-launch-bench-");
  foundation::Paths::setHome(home);
  auto& prefs = foundation::Preferences::standard();
  prefs.setObjectForKey("13800000000", Keys::kPhoneNumber);
  prefs.setObjectForKey("123456", Keys::kPassword);
  prefs.synchronize();
  return home;
}

void removeHome(const std::string& home) {
  foundation::waitForFileFlushes();
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
}

Launch launchOnce(bool again = false) {
  auto& loop = foundation::RunLoop::main();
  const std::string home = homeWithStoredLogin();
  if (again) {
    auto first = startApp();
    ui::Application::shared().launch();
    loop.runUntil(homeMapShown, 20);
    loop.settle();
    endApp();
  }
  auto delegate = startApp();
  loop.resetStats();

  Launch run;
  const auto start = Clock::now();
  ui::Application::shared().launch();
  const double launchCall = millisecondsSince(start);
  run.reached = loop.runUntil(homeMapShown, 20);
  run.homeMapMs = millisecondsSince(start);
  const auto figures = loop.stats();
  run.longestTaskMs = std::max(launchCall, figures.longestTask * 1000);
  run.longestTask = launchCall >= figures.longestTask * 1000 ? "launch()"
                    : figures.longestTaskType                ? foundation::typeName(*figures.longestTaskType)
                                                             : "";
  run.tasks = static_cast<double>(figures.tasks + figures.timerFirings);
  run.wakeUps = static_cast<double>(figures.wakeUps);
  loop.settle();
  run.settledMs = millisecondsSince(start);

  endApp();
  removeHome(home);
  return run;
}

struct LaunchSeries {
  bool reached = true;
  double homeMapMs = 0;  // medians over the runs
  double settledMs = 0;
  double tasks = 0;
  double wakeUps = 0;
  double longestTaskMs = 0;  // the worst run's
  std::string longestTask;
};

LaunchSeries launchSeries(int runs) {
  std::vector<double> homeMap, settled, tasks, wakeUps;
  LaunchSeries series;
  for (int i = 0; i < runs; ++i) {
    Launch run = launchOnce();
    series.reached = series.reached && run.reached;
    homeMap.push_back(run.homeMapMs);
    settled.push_back(run.settledMs);
    tasks.push_back(run.tasks);
    wakeUps.push_back(run.wakeUps);
    if (run.longestTaskMs >= series.longestTaskMs) {
      series.longestTaskMs = run.longestTaskMs;
      series.longestTask = run.longestTask;
    }
  }
  series.homeMapMs = median(homeMap);
  series.settledMs = median(settled);
  series.tasks = median(tasks);
  series.wakeUps = median(wakeUps);
  return series;
}

// The login reply as the server makes it, without HTTP; the median of `runs`, in milliseconds.
double sandboxLoginMs(sandbox::Server& server, int runs) {
  sandbox::AppServer::Request request{
      "POST", "owner/login", {{"phone", "13800000000"}, {"password", "123456"}, {"device_type", "ios"}}, ""};
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    auto reply = server.appServer().respond(request);
    times.push_back(millisecondsSince(start));
    benchmark::DoNotOptimize(reply);
  }
  return median(times);
}

void BM_LaunchGoals(benchmark::State& state) {
  benchsupport::useMainLoopOnRealClock();
  Sandbox sandbox(kBenchPasswordIterations);
  if (!sandbox.running()) {
    state.SkipWithError("sandbox did not start");
    return;
  }
  for (auto _ : state) {
    LaunchSeries none = launchSeries(7);
    addOrders(sandbox.server(), 100);
    const double sandbox100 = sandboxLoginMs(sandbox.server(), 21);
    LaunchSeries hundred = launchSeries(7);
    addOrders(sandbox.server(), 900);
    LaunchSeries thousand = launchSeries(5);
    if (!none.reached || !hundred.reached || !thousand.reached) {
      state.SkipWithError("home map not reached");
      break;
    }
    state.counters["launch_0_ms"] = none.homeMapMs;
    state.counters["launch_100_ms"] = hundred.homeMapMs;
    state.counters["launch_100_over_0"] = hundred.homeMapMs / none.homeMapMs;
    state.counters["launch_1000_ms"] = thousand.homeMapMs;
    // milliseconds over 1,000 orders: microseconds an order
    state.counters["per_order_us"] = (thousand.homeMapMs - none.homeMapMs) * 1000 / 1000;
    state.counters["longest_task_1000_ms"] = thousand.longestTaskMs;
    state.counters["sandbox_login_100_ms"] = sandbox100;
    state.counters["settled_1000_ms"] = thousand.settledMs;
    state.counters["tasks_1000"] = thousand.tasks;
    state.counters["wake_ups_1000"] = thousand.wakeUps;
    state.counters["peak_memory_mib"] = peakMemoryMiB();
    state.SetLabel("longest task at 1000: " + thousand.longestTask);
  }
}
BENCHMARK(BM_LaunchGoals)->Iterations(1)->Unit(benchmark::kMillisecond);

void launchToHomeMap(benchmark::State& state, bool again) {
  benchsupport::useMainLoopOnRealClock();
  Sandbox sandbox(kBenchPasswordIterations);
  if (!sandbox.running()) {
    state.SkipWithError("sandbox did not start");
    return;
  }
  addOrders(sandbox.server(), static_cast<int>(state.range(0)));
  const auto cached = sandbox.server().store().ordersOfOwner(kDemoCustomer).size();
  double longestTask = 0, settled = 0, tasks = 0, wakeUps = 0;
  int runs = 0;
  std::string longestTaskType;
  for (auto _ : state) {
    Launch run = launchOnce(again);
    if (!run.reached) {
      state.SkipWithError("home map not reached");
      break;
    }
    state.SetIterationTime(run.homeMapMs / 1000);
    if (run.longestTaskMs >= longestTask) longestTaskType = run.longestTask;
    longestTask = std::max(longestTask, run.longestTaskMs);
    settled += run.settledMs;
    tasks += run.tasks;
    wakeUps += run.wakeUps;
    ++runs;
  }
  state.counters["orders"] = static_cast<double>(cached);
  state.counters["longest_task_ms"] = longestTask;
  if (runs > 0) {
    state.counters["settled_ms"] = settled / runs;
    state.counters["tasks"] = tasks / runs;
    state.counters["wake_ups"] = wakeUps / runs;
  }
  state.counters["peak_memory_mib"] = peakMemoryMiB();
  state.SetLabel("longest task: " + longestTaskType);
}

void BM_LaunchToHomeMap(benchmark::State& state) {
  launchToHomeMap(state, false);
}
BENCHMARK(BM_LaunchToHomeMap)->Arg(0)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The launch of every day: a home whose local file the previous launch filled with the orders.
void BM_RelaunchToHomeMap(benchmark::State& state) {
  launchToHomeMap(state, true);
}
BENCHMARK(BM_RelaunchToHomeMap)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The login reply alone, on the server side: the store's reading and the JSON text.
void BM_SandboxLoginReply(benchmark::State& state) {
  benchsupport::useMainLoopOnRealClock();
  Sandbox sandbox(kBenchPasswordIterations);
  addOrders(sandbox.server(), static_cast<int>(state.range(0)));
  sandbox::AppServer::Request request{
      "POST", "owner/login", {{"phone", "13800000000"}, {"password", "123456"}, {"device_type", "ios"}}, ""};
  size_t bytes = 0;
  for (auto _ : state) {
    auto reply = sandbox.server().appServer().respond(request);
    bytes = reply.body.size();
    benchmark::DoNotOptimize(reply);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SandboxLoginReply)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// One step on a signed-in app: from `start` until `done` holds; its time, the longest main-thread task
// and the peak memory.
struct Step {
  bool reached = false;
  double ms = 0;
  double longestTaskMs = 0;
  double peakMiB = 0;
  double addedMiB = 0;  // the peak less what the process held before
};

Step step(const std::function<void()>& start, const std::function<bool()>& done) {
  auto& loop = foundation::RunLoop::main();
  benchsupport::resetPeakMemory();
  const double before = benchsupport::memoryMiB("VmRSS");
  loop.resetStats();
  Step run;
  const auto began = Clock::now();
  start();
  run.reached = loop.runUntil(done, 60);
  run.ms = millisecondsSince(began);
  run.longestTaskMs = loop.stats().longestTask * 1000;
  loop.settle();
  run.peakMiB = benchsupport::memoryMiB("VmHWM");
  run.addedMiB = run.peakMiB - before;
  return run;
}

void BM_RidesGoals(benchmark::State& state) {
  constexpr int kRides = 5000;
  benchsupport::useMainLoopOnRealClock();
  Sandbox sandbox(kBenchPasswordIterations);
  if (!sandbox.running()) {
    state.SkipWithError("sandbox did not start");
    return;
  }
  testsupport::addRides(sandbox.server().store(), kDemoCustomer, kRides);
  // The orders, and the history's and the completed tab's rows: the finished ones, completed or
  // cancelled; counted without composing them.
  size_t orders = 0;
  size_t finished = 0;
  sandbox.server().store().ordersOfOwner(kDemoCustomer, [&](const foundation::Value& order) {
    const long long status = foundation::integerOf(order["status"]);
    ++orders;
    if (status == 10 || status < 0) ++finished;
    return false;
  });
  auto& loop = foundation::RunLoop::main();
  for (auto _ : state) {
    benchsupport::resetPeakMemory();
    double before = benchsupport::memoryMiB("VmRSS");
    const Launch signIn = launchOnce();
    const double signInPeak = benchsupport::memoryMiB("VmHWM");
    const double signInAdded = signInPeak - before;
    benchsupport::resetPeakMemory();
    before = benchsupport::memoryMiB("VmRSS");
    const Launch again = launchOnce(true);
    const double againPeak = benchsupport::memoryMiB("VmHWM");
    const double againAdded = againPeak - before;

    // The history and the order manager's tabs on an app signed in.
    const std::string home = homeWithStoredLogin();
    auto delegate = startApp();
    ui::Application::shared().launch();
    const bool homeShown = loop.runUntil(homeMapShown, 60);
    loop.settle();
    auto history = std::make_shared<tlvo::OrderHistoryVC>();
    const Step historyStep =
        step([&] { delegate->mainNavigationController->pushViewController(history, false); },
             [&] { return history->orderArray.size() >= finished; });
    delegate->mainNavigationController->popViewController(false);
    loop.settle();
    auto manager = std::make_shared<tlvo::TLOrderManagerViewController>();
    manager->setOrderStatusMode(0);
    const auto answered = [] { return net::HttpClient::shared().inFlight() == 0; };
    const Step sending =
        step([&] { delegate->mainNavigationController->pushViewController(manager, false); }, answered);
    const Step running =
        step([&] { manager->toolBarButtonDidClick(*manager->orderToolBar, 0, 1); }, answered);
    const Step completed = step([&] { manager->toolBarButtonDidClick(*manager->orderToolBar, 1, 2); },
                                [&] { return manager->orderArray.size() >= finished; });
    manager.reset();
    history.reset();
    endApp();
    removeHome(home);

    if (!signIn.reached || !again.reached || !homeShown || !historyStep.reached || !sending.reached ||
        !running.reached || !completed.reached) {
      state.SkipWithError("a step did not end");
      break;
    }
    state.counters["orders"] = static_cast<double>(orders);
    state.counters["sign_in_ms"] = signIn.homeMapMs;
    state.counters["sign_in_longest_task_ms"] = signIn.longestTaskMs;
    state.counters["sign_in_peak_mib"] = signInPeak;
    state.counters["sign_in_added_mib"] = signInAdded;
    state.counters["again_ms"] = again.homeMapMs;
    state.counters["again_longest_task_ms"] = again.longestTaskMs;
    state.counters["again_peak_mib"] = againPeak;
    state.counters["again_added_mib"] = againAdded;
    state.counters["history_ms"] = historyStep.ms;
    state.counters["history_longest_task_ms"] = historyStep.longestTaskMs;
    state.counters["history_peak_mib"] = historyStep.peakMiB;
    state.counters["history_added_mib"] = historyStep.addedMiB;
    for (const auto& [name, tab] :
         {std::pair{"sending", sending}, {"running", running}, {"completed", completed}}) {
      state.counters[std::string(name) + "_ms"] = tab.ms;
      state.counters[std::string(name) + "_longest_task_ms"] = tab.longestTaskMs;
      state.counters[std::string(name) + "_peak_mib"] = tab.peakMiB;
      state.counters[std::string(name) + "_added_mib"] = tab.addedMiB;
    }
    state.SetLabel("longest task at the sign-in: " + signIn.longestTask);
  }
  sandbox::AppServer::Request login{
      "POST", "owner/login", {{"phone", "13800000000"}, {"password", "123456"}, {"device_type", "ios"}}, ""};
  state.counters["login_reply_bytes"] =
      static_cast<double>(sandbox.server().appServer().respond(login).body.size());
  const std::string token = sandbox.server().store().owner(kDemoCustomer)->value("token", "");
  sandbox::AppServer::Request history{
      "POST", "owner/history", {{"owner_id", std::to_string(kDemoCustomer)}, {"token", token}}, ""};
  state.counters["history_reply_bytes"] =
      static_cast<double>(sandbox.server().appServer().respond(history).body.size());
}
BENCHMARK(BM_RidesGoals)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
