// One poll turn of the cargo order in progress against an in-process sandbox, with the driver's
// track at 100 and 5,000 points. A turn is the poll timer's action (two requests sent) and then one
// task on the main thread per reply: the detail (mapped, re-posted, through the gate and the tail)
// and the track (mapped, pins cleared, polyline rebuilt). Reports the longest of those, from the
// run loop's own figures, averaged over the turns and at its worst.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/app_delegate.h"
#include "app/subsystem_screens.h"
#include "app/tl_navigation_view_controller.h"
#include "model/order.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "sandbox/server.h"
#include "server/afn_helper.h"
#include "store/user_defaults_keys.h"
#include "tracking/order_progress_vc.h"
#include "tracking/order_status_switch_manager.h"
#include "tests/support/sent_cargo_order.h"
#include "tracking/storyboard_screen_ids.h"

namespace {

using Clock = std::chrono::steady_clock;
using foundation::Value;

constexpr long long kCustomer = 58;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Value post(const std::string& path, const Value& params) {
  std::optional<Value> reply;
  tlvo::AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(
      path, params, [&](const Value& r, const std::optional<tlvo::RequestError>&) { reply = r; });
  foundation::RunLoop::main().runUntil([&] { return reply.has_value(); }, 20);
  return reply.value_or(Value());
}

// A cargo order of the customer at the pick-up point (4), paid after the trip, whose driver's track
// holds `points` points.
long long orderWithTrack(sandbox::Server& server, int points) {
  long long id = server.store().createOrder(testsupport::sentCargoOrder(kCustomer, 1));
  server.dispatcher().advance(id, 4);
  server.store().updateOrder(id, [points](Value& order) {
    Value track = Value::array();
    for (int i = 0; i < points; ++i)
      track.push_back({{"latitude", 22.50 + i * 1e-5}, {"longitude", 113.90 + i * 1e-5}, {"distance", i * 0.001}});
    order["walk_locations"] = std::move(track);
    return true;
  });
  return id;
}

void BM_OrderProgressPollTurn(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  auto& loop = foundation::RunLoop::main();
  loop.adoptCurrentThread();
  loop.setClock(nullptr);
  foundation::Paths::setHome(foundation::Paths::makeTemporaryDirectory("tlvo-progress-bench-"));
  ui::resetForTesting();
  ui::ScreenRegistry::shared().reset();
  tlvo::registerTrackingScreens();
  tlvo::StoryboardScreenIds::registerPlaceholders();
  auto delegate = std::make_shared<tlvo::AppDelegate>();
  ui::Application::shared().setDelegate(delegate);

  sandbox::Server::Options options;
  options.autopilot.enabled = false;
  sandbox::Server server(options);
  if (!server.start()) {
    state.SkipWithError("sandbox did not start");
    return;
  }
  foundation::Settings::shared().set("app_server.host", "127.0.0.1");
  foundation::Settings::shared().set("app_server.port", server.port());
  Value login = post("owner/login", {{"phone", "13900000000"}, {"password", "654321"}, {"device_type", "ios"}});
  auto& preferences = foundation::Preferences::standard();
  preferences.setObjectForKey(kCustomer, tlvo::UserDefaultsKeys::kUserId);
  preferences.setObjectForKey(login["data"]["owner"]["token"], tlvo::UserDefaultsKeys::kUserToken);

  const long long id = orderWithTrack(server, points);
  tlvo::OrderStatusSwitchManager::jumpToInprogressfromViewAndOrder(
      nullptr, tlvo::Order::initWithAttribute(*server.store().order(id)));
  auto screen =
      std::dynamic_pointer_cast<tlvo::OrderProgressVC>(delegate->mainNavigationController->topViewController());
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

  screen.reset();
  delegate->mainNavigationController = nullptr;
  ui::Application::shared().keyWindow()->setRootViewController(nullptr);
  loop.drain();
  ui::Application::shared().setDelegate({});
  ui::resetForTesting();
  server.stop();
  foundation::Settings::shared().remove("app_server.host");
  foundation::Settings::shared().remove("app_server.port");
}

BENCHMARK(BM_OrderProgressPollTurn)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
