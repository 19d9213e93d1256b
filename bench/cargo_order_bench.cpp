// A cargo order of 11 stops from the form's OK to the waiting screen against an in-process sandbox:
// ten legs measured one after another, the estimate pushed, its OK, the multi-stop order sent and
// stored, the local row written and the waiting screen pushed. Reports the wall time of the whole
// road and the longest task on the main thread, from the run loop's own figures.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/app_delegate.h"
#include "app/subsystem_screens.h"
#include "bench_support.h"
#include "booking/broadcast_view_controller.h"
#include "booking/estimate_cost_vc.h"
#include "booking/order_info_core.h"
#include "booking/order_info_vc.h"
#include "model/walker_type.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/reachability.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/window.h"
#include "store/user_defaults_keys.h"

namespace {

using benchsupport::Clock;
using benchsupport::millisecondsSince;
using Keys = tlvo::UserDefaultsKeys;

// Kept as the user id in the preferences by `signIn`.
constexpr long long kCustomer = 58;
constexpr int kStops = 11;

void BM_CargoOrderElevenStops(benchmark::State& state) {
  // Called before the sandbox and app exist, so both work on this loop on the real clock.
  benchsupport::useMainLoopOnRealClock();
  auto& loop = foundation::RunLoop::main();
  benchsupport::Sandbox sandbox;
  benchsupport::App app("tlvo-cargo-order-bench-", [] {
    ui::ScreenRegistry::shared().reset();
    tlvo::registerBookingScreens();
    tlvo::StoryboardScreenIds::registerPlaceholders();
  });
  auto& delegate = app.delegate;
  net::Reachability::shared().setStatus(net::Reachability::Status::reachable);
  // Checked only after `app` is built, so on a skip both destructors still run and restore the
  // settings.
  if (!sandbox.running()) {
    state.SkipWithError("sandbox did not start");
    return;
  }
  benchsupport::signIn(kCustomer, "13900000000", "654321");
  auto& preferences = foundation::Preferences::standard();
  preferences.setBoolForKey(true, Keys::kIsLogin);
  preferences.setObjectForKey("深圳市", Keys::kCityNow);
  preferences.setObjectForKey("测试用户", Keys::kName);
  preferences.setObjectForKey("13900000000", Keys::kPhoneNumber);

  // A plain root screen, so `popToRootViewController` returns to a known state after each run.
  auto home = std::make_shared<ui::ViewController>();
  delegate->mainNavigationController = std::make_shared<tlvo::TLNavigationViewController>(home);
  ui::Application::shared().keyWindow()->setRootViewController(delegate->mainNavigationController);
  auto van = std::make_shared<tlvo::WalkerType>();
  van->id = 2;
  van->base_price = "40";
  van->price_per_kilometer = "4";

  double wallSum = 0, longestSum = 0, longestMax = 0;
  int runs = 0;
  for (auto _ : state) {
    // Building and filling the form is excluded from the measured time.
    state.PauseTiming();
    auto form = std::dynamic_pointer_cast<tlvo::OrderInfoVC>(ui::ScreenRegistry::shared().instantiate(
        tlvo::StoryboardScreenIds::kMainIPhone, tlvo::StoryboardScreenIds::kOrderInfoVC));
    form->setWalkerType(van);
    form->setStartAddress("福田区福中三路2012号");
    form->setStartCoordinate({22.5433, 114.0577});
    delegate->mainNavigationController->pushViewController(form, false);
    // The push completes before address rows are added to the form.
    loop.settle();
    // Nine more rows are added (i from 2 to 10), so indices 1 to 10, written below, exist
    // alongside the start at index 0.
    for (int i = 2; i < kStops; ++i) form->addMoreAddress();
    for (int i = 1; i < kStops; ++i)
      form->allAddressArray[i] =
          tlvo::order_info::makeStop("stop" + std::to_string(i), {22.5433 + 0.004 * i, 114.0577 + 0.003 * i},
                                     "收货人", "1370000000" + std::to_string(i % 10));
    // The stats then cover only the road from OK to the waiting screen.
    loop.resetStats();
    state.ResumeTiming();

    const auto start = Clock::now();
    form->ok();
    // Settling runs the leg estimates and the push of the estimate screen before the top screen is
    // checked.
    loop.settle();
    auto estimate = std::dynamic_pointer_cast<tlvo::EstimateCostVC>(
        delegate->mainNavigationController->topViewController());
    if (!estimate) {
      state.SkipWithError("the estimate did not open");
      break;
    }
    estimate->ok();
    // Sending, storing and pushing the waiting screen all finish inside this settle.
    loop.settle();
    const double wall = millisecondsSince(start);

    state.PauseTiming();
    if (!std::dynamic_pointer_cast<tlvo::BroadcastViewController>(
            delegate->mainNavigationController->topViewController())) {
      state.SkipWithError("the waiting screen did not open");
      break;
    }
    // `longestTask` is in seconds, so 0.012 becomes 12 ms.
    const double longest = loop.stats().longestTask * 1000;
    wallSum += wall;
    longestSum += longest;
    longestMax = std::max(longestMax, longest);
    ++runs;
    delegate->mainNavigationController->popToRootViewController(false);
    // Draining clears work left by the pop before the next run builds its form.
    loop.drain();
    state.ResumeTiming();
  }
  // Guards the division when the first run was skipped.
  if (runs > 0) {
    state.counters["wall_ms"] = wallSum / runs;
    state.counters["longest_task_ms"] = longestSum / runs;
    state.counters["longest_task_max_ms"] = longestMax;
  }
}

// Fixed at 20 runs, and the counters average over those completed.
BENCHMARK(BM_CargoOrderElevenStops)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
