// Typing N characters into a field as the shell's `type` verb does: the driver's keystrokes, one
// for each character, all in one go, then the loop settled so that what the keystrokes started
// runs too. A plain text field and text area (the platform alone), and the fields whose every
// keystroke searches: the address pickers' search field and the place search of the side menu.
// The text mixes Chinese and Latin letters. The cost of a character must not grow with the text:
// each family fits its times to N (`Complexity(oN)`).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/app_delegate.h"
#include "bench_support.h"
#include "booking/address_search_screen.h"
#include "booking/tl_search_location_view_controller.h"
#include "navigation/storyboard_screen_ids.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/location/device.h"
#include "platform/net/reachability.h"
#include "platform/ui/driver.h"
#include "platform/ui/notifications.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/text_input.h"
#include "platform/ui/window.h"

namespace {

// N characters: "深圳湾公园 a" over and over, cut at N.
std::string textOfLength(int64_t n) {
  static const char* const kCharacters[] = {"深", "圳", "湾", "公", "园", " ", "a"};
  std::string text;
  for (int64_t i = 0; i < n; ++i) text += kCharacters[i % 7];
  return text;
}

// A fresh app home with the app's screens, the app's notification hook, the device in the demo
// city and the network up.
struct TypingWorld {
  TypingWorld() : app("tlvo-typing-bench-", tlvo::registerStartupScreens) {
    ui::setNotificationHook(
        [](const std::string& name, const std::shared_ptr<void>& object, const foundation::Value& userInfo) {
          foundation::NotificationCenter::defaultCenter().post(name, foundation::ObjectId(object), userInfo);
        });
    location::Device::shared().reset();
    location::Device::shared().setAuthorizationStatus(location::AuthorizationStatus::authorizedWhenInUse);
    net::Reachability::shared().setStatus(net::Reachability::Status::reachable);
  }
  void show(const std::shared_ptr<ui::ViewController>& screen) {
    ui::Application::shared().keyWindow()->setRootViewController(screen);
    foundation::RunLoop::main().settle();
  }

  bool onRealClock = (benchsupport::useMainLoopOnRealClock(), true);
  benchsupport::App app;
};

// Types N characters into the field named `name` each iteration, the field emptied in code
// (untimed) before each.
template <class Field>
void typeInto(benchmark::State& state, const std::string& name, const std::shared_ptr<Field>& field) {
  const std::string text = textOfLength(state.range(0));
  auto& loop = foundation::RunLoop::main();
  ui::Driver driver;
  for (auto _ : state) {
    state.PauseTiming();
    field->setText("");
    loop.settle();
    state.ResumeTiming();
    driver.typeText(name, text);
    loop.settle();
  }
  if (field->text() != text) state.SkipWithError("the field did not take the text");
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A plain screen with a text field and a text area, no delegate.
std::shared_ptr<ui::ViewController> plainForm() {
  auto screen = std::make_shared<ui::ViewController>();
  auto field = std::make_shared<ui::TextField>(ui::Rect{10, 100, 300, 30});
  field->setName("txtName");
  auto area = std::make_shared<ui::TextView>(ui::Rect{10, 150, 300, 100});
  area->setName("txvRemarks");
  screen->view()->addSubview(field);
  screen->view()->addSubview(area);
  return screen;
}

void BM_Typing(benchmark::State& state) {
  TypingWorld world;
  auto screen = plainForm();
  world.show(screen);
  typeInto(state, "txtName", ui::Driver().find<ui::TextField>("txtName"));
}

void BM_TypingTextView(benchmark::State& state) {
  TypingWorld world;
  auto screen = plainForm();
  world.show(screen);
  typeInto(state, "txvRemarks", ui::Driver().find<ui::TextView>("txvRemarks"));
}

// The list picker of the cargo form's addresses: each keystroke searches the text it makes.
void BM_TypingAddressSearch(benchmark::State& state) {
  TypingWorld world;
  using Ids = tlvo::StoryboardScreenIds;
  auto picker = std::dynamic_pointer_cast<tlvo::AddressSearchScreen>(
      ui::ScreenRegistry::shared().instantiate(Ids::kMainIPhone, Ids::kChooseStartRoutesVC));
  world.show(picker);
  typeInto(state, "txtStartBoutes", picker->txtStartBoutes);
}

// The side menu's place search: each change of its field's text looks its text up.
void BM_TypingPlaceSearch(benchmark::State& state) {
  TypingWorld world;
  auto search = std::dynamic_pointer_cast<tlvo::TLSearchLocationViewController>(
      ui::ScreenRegistry::shared().instantiateClass("TLSearchLocationViewController"));
  world.show(search);
  typeInto(state, "searchField", search->searchField);
}

#define TYPING_SIZES(bm) \
  BENCHMARK(bm)->Arg(1000)->Arg(10000)->Arg(60000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond)

TYPING_SIZES(BM_Typing);
TYPING_SIZES(BM_TypingTextView);
TYPING_SIZES(BM_TypingAddressSearch);
TYPING_SIZES(BM_TypingPlaceSearch);

}  // namespace
