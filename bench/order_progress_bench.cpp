// One poll turn of the cargo order in progress against an in-process sandbox, with the driver's
// track at 100 and 5,000 points. A turn is the poll timer's action (two requests sent) and then one
// task on the main thread per reply: the detail (mapped, re-posted, through the gate and the tail)
// and the track (mapped, pins cleared, polyline rebuilt). Reports the longest of those, from the
// run loop's own figures, averaged over the turns and at its worst.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/app_delegate.h"
#include "app/subsystem_screens.h"
#include "bench_support.h"
#include "model/order.h"
#include "navigation/order_status_switch_manager.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "sandbox/server.h"
#include "tests/support/sent_cargo_order.h"
#include "tracking/order_progress_vc.h"

namespace {

using benchsupport::Clock;
using benchsupport::millisecondsSince;
using foundation::Value;

constexpr long long kCustomer = 58;

// A cargo order of the customer at the pick-up point (4), paid after the trip, whose driver's track
// holds `points` points.
long long orderWithTrack(sandbox::Server& server, int points) {
  long long id = server.store().createOrder(testsupport::sentCargoOrder(kCustomer, 1));
  server.dispatcher().advance(id, 4);
  server.store().updateOrder(id, [points](Value& order) {
    Value track = Value::array();
    for (int i = 0; i < points; ++i)
      track.push_back(
          {{"latitude", 22.50 + i * 1e-5}, {"longitude", 113.90 + i * 1e-5}, {"distance", i * 0.001}});
    order["walk_locations"] = std::move(track);
    return true;
  });
  return id;
}

void BM_OrderProgressPollTurn(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  benchsupport::useMainLoopOnRealClock();
  auto& loop = foundation::RunLoop::main();
  benchsupport::Sandbox sandbox;
  benchsupport::App app("tlvo-progress-bench-", [] {
    ui::ScreenRegistry::shared().reset();
    tlvo::registerTrackingScreens();
    tlvo::StoryboardScreenIds::registerPlaceholders();
  });
  auto& delegate = app.delegate;
  if (!sandbox.running()) {
    state.SkipWithError("sandbox did not start");
    return;
  }
  auto& server = sandbox.server();
  benchsupport::signIn(kCustomer, "13900000000", "654321");

  const long long id = orderWithTrack(server, points);
  tlvo::OrderStatusSwitchManager::jumpToInprogressfromViewAndOrder(
      nullptr, tlvo::Order::initWithAttribute(*server.store().order(id)));
  auto screen = std::dynamic_pointer_cast<tlvo::OrderProgressVC>(
      delegate->mainNavigationController->topViewController());
  if (!screen) {
    state.SkipWithError("the screen did not open");
    return;
  }
  loop.settle();

  double longestSum = 0, longestMax = 0, tasks = 0;
  int turns = 0;
  for (auto _ : state) {
    loop.resetStats();
    const auto start = Clock::now();
    screen->checkOrderProgress();
    const double send = millisecondsSince(start);
    loop.settle();
    const double longest = std::max(send, loop.stats().longestTask * 1000);
    longestSum += longest;
    longestMax = std::max(longestMax, longest);
    tasks += static_cast<double>(loop.stats().tasks);
    ++turns;
  }
  state.counters["points"] = screen->walkerTrack ? static_cast<double>(screen->walkerTrack->size()) : 0;
  if (turns > 0) {
    state.counters["longest_task_ms"] = longestSum / turns;
    state.counters["longest_task_max_ms"] = longestMax;
    state.counters["tasks"] = tasks / turns;
  }
}

BENCHMARK(BM_OrderProgressPollTurn)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
