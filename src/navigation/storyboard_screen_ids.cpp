/*
 * Fills ui::ScreenRegistry with a placeholder for every listed storyboard pair and plain class
 * that has no registered screen yet. The pairs listed in kOrderScreens get an OrderPlaceholder
 * factory, so the router's order jumps still hand the order to an OrderCarrying screen before the
 * real screens exist.
 */
#include "navigation/storyboard_screen_ids.h"

#include <string_view>

#include "navigation/order_placeholder.h"
#include "platform/ui/screen_registry.h"

namespace tlvo {

namespace {

using Ids = StoryboardScreenIds;

// The screens that are handed an order when they open.
constexpr Ids::Pair kOrderScreens[] = {
    {Ids::kMainIPhone, Ids::kEstimateCostVC},
    {Ids::kMainIPhone, Ids::kBroadcastVC},
    {Ids::kMainIPhone, Ids::kOrderProgressVC},
    {Ids::kMainIPhone, Ids::kFeedbackAdviceVC},
    {Ids::kMainIPhone, Ids::kReceiptVC},
    {Ids::kPassengerCarProgressOrder, Ids::kPassengerCarOrderProgressVC},
    {Ids::kTLPayViewController, Ids::kPayVC},
    {Ids::kTLTaxiBoradcastingStoryboard, Ids::kTaxibroadcastVC},
    {Ids::kEstimateCostViewController, Ids::kEstimateCostViewControllerId},
};

bool carriesAnOrder(const Ids::Pair& pair) {
  // Compared by text, not by pointer, so a pair whose strings are separate arrays with the same
  // text still matches.
  for (const auto& screen : kOrderScreens)
    if (std::string_view(screen.storyboard) == pair.storyboard &&
        std::string_view(screen.identifier) == pair.identifier)
      return true;
  return false;
}

}  // namespace

void StoryboardScreenIds::registerPlaceholders() {
  auto& registry = ui::ScreenRegistry::shared();
  for (const auto& pair : kAll) {
    // A real screen must be registered before this runs for it to be kept in place of the
    // placeholder.
    if (registry.hasScreen(pair.storyboard, pair.identifier)) continue;
    if (carriesAnOrder(pair)) {
      // The pair is captured by value; it holds two pointers to static literals, so the factory
      // stays valid after the loop.
      registry.registerScreen(pair.storyboard, pair.identifier, [pair] {
        return std::make_shared<OrderPlaceholder>(pair.storyboard, pair.identifier);
      });
    } else {
      registry.registerPlaceholder(pair.storyboard, pair.identifier);
    }
  }
  for (const char* className : kPlainClasses)
    if (!registry.hasClass(className)) registry.registerClassPlaceholder(className);
}

}  // namespace tlvo
