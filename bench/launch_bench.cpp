// Launch to home map with the automatic login against an in-process sandbox, for a customer with
// a growing number of orders. Reports the time to the home map, the launch call itself, and from
// the run loop's own figures the longest task, the tasks run and the loop's wake-ups.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/app_delegate.h"
#include "app/tl_navigation_view_controller.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/screen_registry.h"
#include "sandbox/server.h"
#include "server/afn_helper.h"
#include "store/user_defaults_keys.h"
#include "tracking/storyboard_screen_ids.h"

namespace {

using Clock = std::chrono::steady_clock;
using Keys = tlvo::UserDefaultsKeys;

constexpr long long kDemoCustomer = 57;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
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

void BM_LaunchToHomeMap(benchmark::State& state) {
  const int extraOrders = static_cast<int>(state.range(0));
  auto& loop = foundation::RunLoop::main();
  loop.adoptCurrentThread();
  loop.setClock(nullptr);

  sandbox::Server::Options options;
  options.autopilot.enabled = false;
  sandbox::Server server(options);
  if (!server.start()) {
    state.SkipWithError("sandbox did not start");
    return;
  }
  addOrders(server, extraOrders);
  const auto cached = server.store().ordersOfOwner(kDemoCustomer).size();
  foundation::Settings::shared().set("app_server.host", "127.0.0.1");
  foundation::Settings::shared().set("app_server.port", server.port());

  double longestStep = 0, launchCalls = 0, longestTasks = 0, tasks = 0, wakeUps = 0;
  int runs = 0;
  for (auto _ : state) {
    foundation::Paths::setHome(foundation::Paths::makeTemporaryDirectory("tlvo-launch-bench-"));
    ui::resetForTesting();
    auto& prefs = foundation::Preferences::standard();
    prefs.setObjectForKey("13800000000", Keys::kPhoneNumber);
    prefs.setObjectForKey("123456", Keys::kPassword);
    prefs.synchronize();
    auto delegate = std::make_shared<tlvo::AppDelegate>();
    ui::Application::shared().setDelegate(delegate);

    loop.drain();
    loop.resetStats();
    const auto start = Clock::now();
    ui::Application::shared().launch();
    const double launchCall = millisecondsSince(start);
    if (!loop.runUntil(homeMapShown, 20)) {
      state.SkipWithError("home map not reached");
      break;
    }
    state.SetIterationTime(millisecondsSince(start) / 1000.0);
    const auto& figures = loop.stats();
    longestStep = std::max({longestStep, launchCall, figures.longestTask * 1000});
    launchCalls += launchCall;
    longestTasks += figures.longestTask * 1000;
    tasks += static_cast<double>(figures.tasks + figures.timerFirings);
    wakeUps += static_cast<double>(figures.wakeUps);
    ++runs;

    loop.drain();
    ui::Application::shared().setDelegate({});
    ui::resetForTesting();
  }
  state.counters["orders"] = static_cast<double>(cached);
  state.counters["longest_step_ms"] = longestStep;
  if (runs > 0) {
    state.counters["launch_call_ms"] = launchCalls / runs;
    state.counters["longest_task_ms"] = longestTasks / runs;
    state.counters["tasks"] = tasks / runs;
    state.counters["wake_ups"] = wakeUps / runs;
  }
  server.stop();
  foundation::Settings::shared().remove("app_server.host");
  foundation::Settings::shared().remove("app_server.port");
}

// The login request alone, answered by the same sandbox: the part of the launch spent off the
// main thread (the sandbox's reply and the transfer).
void BM_SandboxLoginReply(benchmark::State& state) {
  auto& loop = foundation::RunLoop::main();
  loop.adoptCurrentThread();
  loop.setClock(nullptr);
  sandbox::Server::Options options;
  options.autopilot.enabled = false;
  sandbox::Server server(options);
  if (!server.start()) {
    state.SkipWithError("sandbox did not start");
    return;
  }
  addOrders(server, static_cast<int>(state.range(0)));
  foundation::Settings::shared().set("app_server.host", "127.0.0.1");
  foundation::Settings::shared().set("app_server.port", server.port());
  for (auto _ : state) {
    bool answered = false;
    tlvo::AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(
        "owner/login", {{"phone", "13800000000"}, {"password", "123456"}, {"device_type", "ios"}},
        [&](const foundation::Value&, const std::optional<tlvo::RequestError>&) { answered = true; });
    loop.runUntil([&] { return answered; }, 20);
  }
  server.stop();
  foundation::Settings::shared().remove("app_server.host");
  foundation::Settings::shared().remove("app_server.port");
}

BENCHMARK(BM_SandboxLoginReply)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_LaunchToHomeMap)->Arg(0)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
