// The shell's verbs that act on the app as a whole: signing in as the login screen does, and
// opening a screen that nothing built reaches yet.

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "account/account_ui.h"
#include "account/login_core.h"
#include "app/app_delegate.h"
#include "app/push_order_util.h"
#include "booking/choose_pay_way_core.h"
#include "booking/choose_pay_way_vc.h"
#include "booking/order_map_core.h"
#include "booking/order_map_vc.h"
#include "cli/commands.h"
#include "cli/shell.h"
#include "model/order.h"
#include "navigation/order_carrying.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/value.h"
#include "platform/services/wallet.h"
#include "platform/ui/alert.h"
#include "platform/ui/driver.h"
#include "platform/ui/screen_registry.h"
#include "server/login_util.h"

namespace cli {

namespace {

using Args = std::vector<std::string>;

bool isWholeNumber(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

std::shared_ptr<tlvo::AppDelegate> appDelegate() {
  auto app = tlvo::sharedAppDelegate();
  if (!app) throw std::runtime_error("the app is not running");
  return app;
}

// What the login screen's button does with a phone number and a password.
std::string login(Shell& shell, const Args& args) {
  if (args.size() != 2) throw std::runtime_error("usage: login PHONE PASSWORD");
  appDelegate();                       // the app is running
  ui::Driver().checkNoPanel("login");  // a person signs in on the screen, never under an alert
  const auto decision = tlvo::LoginCore::decide(
      tlvo::AppDelegate::connected(), args[0], args[1],
      foundation::textOf(ui::Application::shared().infoValue("CFBundleShortVersionString")));
  if (decision.alert) {
    tlvo::account_ui::show(*decision.alert, nullptr);
    return "";
  }
  tlvo::account_ui::showLoading(tlvo::LoginCore::kLoadingTitleKey);
  tlvo::LoginUtil::loginWithParamAndFromView(decision.params, ui::Driver().visibleScreen());
  shell.settle();
  return "";
}

struct OpenRequest {
  std::string storyboard;  // empty: by class name
  std::string name;        // the identifier, or the class name
  std::optional<std::string> orderId;
  bool present = false;
};

// open STORYBOARD IDENTIFIER [ORDER-ID] [present] | open CLASS [ORDER-ID] [present]
OpenRequest parseOpen(Args args) {
  const char* usage =
      "usage: open STORYBOARD IDENTIFIER [ORDER-ID] [present] | open CLASS [ORDER-ID] [present]";
  OpenRequest request;
  if (!args.empty() && args.back() == "present") {
    request.present = true;
    args.pop_back();
  }
  if (!args.empty() && isWholeNumber(args.back())) {
    request.orderId = args.back();
    args.pop_back();
  }
  if (args.size() == 1) {
    request.name = args[0];
  } else if (args.size() == 2) {
    request.storyboard = args[0];
    request.name = args[1];
  } else {
    throw std::runtime_error(usage);
  }
  return request;
}

std::shared_ptr<tlvo::Order> fetchOrder(Shell& shell, const std::string& orderId) {
  struct Outcome {
    bool done = false;
    std::shared_ptr<tlvo::Order> order;
    std::string error;
  };
  auto outcome = std::make_shared<Outcome>();
  tlvo::PushOrderUtil::getOrderDetailWithAndWithAnd(
      foundation::Value(std::stoll(orderId)),
      [outcome](const std::vector<std::shared_ptr<tlvo::Order>>& orders) {
        outcome->done = true;
        if (!orders.empty()) outcome->order = orders.front();
      },
      [outcome](const tlvo::ErrorText& error) {
        outcome->done = true;
        outcome->error = error.value_or("");
      });
  shell.settle();
  if (!outcome->done) throw std::runtime_error("order " + orderId + ": no reply");
  if (!outcome->order)
    throw std::runtime_error("order " + orderId + ": " +
                             (outcome->error.empty() ? "not found" : outcome->error));
  return outcome->order;
}

std::string open(Shell& shell, const Args& args) {
  OpenRequest request = parseOpen(args);
  auto app = appDelegate();
  auto& registry = ui::ScreenRegistry::shared();
  std::shared_ptr<ui::ViewController> screen;
  try {
    screen = request.storyboard.empty() ? registry.instantiateClass(request.name)
                                        : registry.instantiate(request.storyboard, request.name);
  } catch (const ui::ScreenNotFound& e) {
    throw std::runtime_error(e.what());
  }
  std::shared_ptr<tlvo::Order> order;
  if (request.orderId) order = fetchOrder(shell, *request.orderId);
  if (order) {
    if (auto carrying = std::dynamic_pointer_cast<tlvo::OrderCarrying>(screen)) carrying->setOrder(order);
    app->order = order;
  }
  if (request.present) {
    auto over = ui::Driver().visibleScreen();
    if (!over) throw std::runtime_error("no screen to present over");
    over->presentViewController(screen, true, nullptr);
  } else {
    auto navigation = app->mainNavigationController;
    if (!navigation) throw std::runtime_error("no navigation stack to push on (open ... present)");
    navigation->pushViewController(screen, true);
  }
  return "";
}

// single-destination before_trip|after_trip: nothing in the app opens the single-destination
// form, so this presents it from the home map with what the order button would hand over (the
// position text, the pick-up point and the selected car type), for a cargo car type only.
std::string singleDestination(const Args& args) {
  if (args.size() != 1 ||
      (args[0] != tlvo::choose_pay_way::kBeforeTrip && args[0] != tlvo::choose_pay_way::kAfterTrip))
    throw std::runtime_error("usage: single-destination before_trip|after_trip");
  auto app = appDelegate();
  auto map = ui::Driver().visibleScreenAs<tlvo::OrderMapVC>();
  if (!map) throw std::runtime_error("single-destination: not on the home map");
  auto type = tlvo::order_map::typeAt(app->walkerTyperArray, map->waType);
  const std::string address = map->txtPosition->text();
  switch (tlvo::order_map::orderForm(type, address)) {
    case tlvo::order_map::OrderForm::Cargo:
      break;
    case tlvo::order_map::OrderForm::Taxi:
      throw std::runtime_error("single-destination: the taxi has its own form");
    default:
      throw std::runtime_error("single-destination: no car type or no position yet");
  }
  auto form = std::dynamic_pointer_cast<tlvo::ChoosePayWayVC>(
      ui::ScreenRegistry::shared().instantiateClass(tlvo::choose_pay_way::kClassName));
  form->setWalkerType(type);
  form->setStartAddress(address);
  form->setStartCoordinate(map->theCoordinate);
  form->payMode = args[0];
  map->presentViewController(form, true, nullptr);
  return "";
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The run loop's figures and the process's peak memory.
std::string stats(const Args& args) {
  if (!args.empty()) throw std::runtime_error("usage: stats");
  const auto& s = foundation::RunLoop::main().stats();
  using Stats = foundation::RunLoop::Stats;
  std::string text = "run loop: " + std::to_string(s.tasks) + " tasks, " + std::to_string(s.timerFirings) +
                     " timer firings, " + std::to_string(s.wakeUps) + " wake-ups, longest " +
                     fixed(s.longestTask * 1000, 3) + " ms\ntask times:";
  for (size_t i = 0; i < s.histogram.size(); ++i) {
    text += i < Stats::kBucketLimits.size()
                ? " under " + foundation::formatNumber(Stats::kBucketLimits[i] * 1000) + " ms "
                : " longer ";
    text += std::to_string(s.histogram[i]) + (i + 1 < s.histogram.size() ? "," : "");
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return text + "\npeak memory: " + fixed(static_cast<double>(usage.ru_maxrss) / 1024, 1) + " MiB";
}

// The person's answer in the payment apps; alone, that answer, and the payment a wallet holds while it
// is on its way back to the app (at the terminal a command does not wait for it).
std::string wallet(const Args& args) {
  if (args.empty()) {
    const std::string pending = services::pendingPayment();
    return "wallet: answers " + foundation::Settings::shared().text(services::kWalletOutcomeSetting) +
           (pending.empty() ? "" : "; holding " + pending);
  }
  static const std::vector<std::string> kAnswers = {"success", "cancel", "fail", "processing"};
  if (args.size() != 1 || std::find(kAnswers.begin(), kAnswers.end(), args[0]) == kAnswers.end())
    throw std::runtime_error("usage: wallet [success|cancel|fail|processing]");
  foundation::Settings::shared().set(services::kWalletOutcomeSetting, args[0]);
  return "";
}

// The home map's open side menu: a person closes it with a tap on the dimmed strip the menu leaves
// beside it (the menu covers the rest of the dim view). Left to the back buttons when an alert is in
// front.
bool closeSideMenu(ui::Driver& driver) {
  auto map = driver.visibleScreenAs<tlvo::OrderMapVC>();
  if (!map || map->sideMenuState != tlvo::side_menu::State::Open || driver.topPanel()) return false;
  driver.tap(map->blurView);  // where the dim view shows: beside the menu
  return true;
}

}  // namespace

void addAppCommands(Shell& shell) {
  showScreenDetails();
  shell.addCommand("wallet", "wallet [success|cancel|fail|processing]", wallet);
  shell.addCommand("stats", "stats", stats);
  shell.addCommand("login", "login PHONE PASSWORD",
                   [&shell](const Args& args) { return login(shell, args); });
  shell.addCommand("open",
                   "open STORYBOARD IDENTIFIER [ORDER-ID] [present] | open CLASS [ORDER-ID] [present]",
                   [&shell](const Args& args) { return open(shell, args); });
  shell.addCommand("single-destination", "single-destination before_trip|after_trip", singleDestination);
  shell.addWayBack(closeSideMenu);
}

}  // namespace cli
