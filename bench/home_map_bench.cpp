// The home map against an in-process sandbox, on the real clock: from the router making it the
// root to its first driver pins, and the turn that applies a reply of 20 drivers. Reports the
// longest main-thread task (the run loop's own figure) of each.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/app_delegate.h"
#include "bench_support.h"
#include "booking/order_map_vc.h"
#include "booking/walker_annotation.h"
#include "model/walker_type.h"
#include "navigation/order_status_switch_manager.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/run_loop.h"
#include "platform/location/device.h"
#include "platform/net/reachability.h"
#include "platform/ui/navigation_controller.h"
#include "sandbox/server.h"

namespace {

using benchsupport::Clock;

size_t pinCount(const tlvo::OrderMapVC& home) {
  size_t pins = 0;
  for (const auto& a : home.mapView->annotations())
    if (std::dynamic_pointer_cast<tlvo::WalkerAnnotation>(a)) ++pins;
  return pins;
}

// The sandbox, its car types in the shared list, the device in the demo city with location allowed.
struct HomeMapWorld {
  explicit HomeMapWorld(int extraDrivers) : app("tlvo-home-map-bench-", tlvo::registerStartupScreens) {
    auto& server = sandbox.server();
    ok = sandbox.running();
    // Free drivers of type 2 around the device, for a full reply.
    for (int i = 0; ok && i < extraDrivers; ++i) {
      auto walker = server.store().walker(306).value();
      walker["id"] = std::to_string(900 + i);
      walker["latitude"] = 22.5431 + 0.0004 * (i % 5);
      walker["longitude"] = 114.0579 + 0.0004 * (i / 5);
      server.store().putWalker(walker);
    }
    location::Device::shared().reset();
    location::Device::shared().setAuthorizationStatus(location::AuthorizationStatus::authorizedWhenInUse);
    net::Reachability::shared().setStatus(net::Reachability::Status::reachable);
    for (const auto& type : server.store().walkerTypes()) {
      auto t = tlvo::WalkerType::initWithAttribute(type);
      t->icon = "";
      app.delegate->walkerTyperArray.push_back(t);
    }
  }
  std::shared_ptr<tlvo::OrderMapVC> showHome() {
    tlvo::OrderStatusSwitchManager::jumpToFirstPagefromView(nullptr);
    return std::dynamic_pointer_cast<tlvo::OrderMapVC>(
        app.delegate->mainNavigationController->topViewController());
  }

  // First: the sandbox posts to the loop as it will run (a new clock would drop what it posted).
  bool onRealClock = (benchsupport::useMainLoopOnRealClock(), true);
  benchsupport::Sandbox sandbox;
  benchsupport::App app;
  bool ok = false;
};

// Runs the loop until the home map shows pins; false after 10 s.
bool runUntilPins(const tlvo::OrderMapVC& home, size_t atLeast) {
  return foundation::RunLoop::main().runUntil([&] { return pinCount(home) >= atLeast; }, 10);
}

void BM_HomeMapToFirstPins(benchmark::State& state) {
  HomeMapWorld world(0);
  if (!world.ok) return state.SkipWithError("sandbox did not start");
  auto& loop = foundation::RunLoop::main();
  double longest = 0;
  for (auto _ : state) {
    loop.settle();
    loop.resetStats();
    const auto start = Clock::now();
    auto home = world.showHome();
    if (!runUntilPins(*home, 1)) return state.SkipWithError("no pins");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    longest = std::max(longest, loop.stats().longestTask);
  }
  state.counters["longest_task_ms"] = longest * 1000;
}

void BM_ApplyTwentyDriverReply(benchmark::State& state) {
  HomeMapWorld world(20);
  if (!world.ok) return state.SkipWithError("sandbox did not start");
  auto& loop = foundation::RunLoop::main();
  auto home = world.showHome();
  if (!runUntilPins(*home, 20)) return state.SkipWithError("no pins");
  double longest = 0;
  for (auto _ : state) {
    loop.settle();
    home->mapView->removeAnnotations(home->mapView->annotations());
    loop.resetStats();
    const auto start = Clock::now();
    home->getAllWalkers();
    if (!runUntilPins(*home, 20)) return state.SkipWithError("no pins");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    longest = std::max(longest, loop.stats().longestTask);
  }
  state.counters["drivers"] = static_cast<double>(pinCount(*home));
  state.counters["longest_task_ms"] = longest * 1000;
}

}  // namespace

BENCHMARK(BM_HomeMapToFirstPins)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ApplyTwentyDriverReply)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
