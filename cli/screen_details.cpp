// What the window's rendering adds to a screen's line: the order a screen holds, and on the home
// map the car type the slider holds and whether the side menu is open.

#include <memory>
#include <string>

#include "app/app_delegate.h"
#include "booking/broadcast_view_controller.h"
#include "booking/order_map_core.h"
#include "booking/order_map_vc.h"
#include "cli/commands.h"
#include "model/order.h"
#include "model/walker_type.h"
#include "payment/tl_pay_view_controller.h"
#include "platform/foundation/value.h"
#include "platform/ui/render.h"
#include "tracking/feedback_advice_vc.h"
#include "tracking/order_progress_screen.h"

namespace cli {

namespace {

template <class Screen>
const tlvo::Order* heldBy(const ui::ViewController& vc) {
  auto screen = dynamic_cast<const Screen*>(&vc);
  return screen ? screen->order.get() : nullptr;
}

const tlvo::Order* orderOf(const ui::ViewController& vc) {
  for (auto held :
       {heldBy<tlvo::OrderProgressScreen>, heldBy<tlvo::TLPayViewController>, heldBy<tlvo::FeedbackAdviceVC>,
        heldBy<tlvo::ReceiptVC>, heldBy<tlvo::BroadcastingScreen>})
    if (auto order = held(vc)) return order;
  return nullptr;
}

std::string homeMap(const tlvo::OrderMapVC& map) {
  std::string out;
  auto app = tlvo::sharedAppDelegate();
  if (auto type = app ? tlvo::order_map::typeAt(app->walkerTyperArray, map.waType) : nullptr)
    out += "car=" + foundation::textOf(type->name) + " ";
  switch (map.sideMenuState) {
    case tlvo::side_menu::State::Open:
      return out + "menu=open";
    case tlvo::side_menu::State::Moving:
      return out + "menu=moving";
    case tlvo::side_menu::State::Closed:
      break;
  }
  return out + "menu=closed";
}

std::string detailOf(const ui::ViewController& vc) {
  if (auto map = dynamic_cast<const tlvo::OrderMapVC*>(&vc)) return homeMap(*map);
  // The id, else the second identifier (an order the app composed knows only that one at first).
  auto order = orderOf(vc);
  if (!order) return "";
  const foundation::Value& id = !order->id.is_null() ? order->id : order->order_id;
  return id.is_null() ? "" : "order=" + foundation::textOf(id);
}

}  // namespace

void showScreenDetails() {
  ui::setScreenDetail(detailOf);
}

}  // namespace cli
