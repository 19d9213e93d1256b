/*
 * Shared behavior of the saved-route editors. buildBar adds the top bar and links its buttons to
 * the subclass's back() and save(). addField stacks fields under the bar and makes this screen
 * their delegate, so only tag 1 can raise the keyboard. Through opensPicker, an address field
 * instead presents the map picker, which reports its choice back to this screen as its delegate.
 * Alerts report their button presses to this screen by tag.
 */
#include "booking/route_editor_screen.h"

#include "booking/common_route_core.h"
#include "navigation/storyboard_screen_ids.h"
#include "platform/foundation/preferences.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/views.h"
#include "store/user_defaults_keys.h"
#include "util/screen_layout.h"

namespace tlvo {

bool RouteEditorScreen::textFieldShouldBeginEditing(ui::TextField& field) {
  // Fields with any other tag never show a keyboard; their events open the picker instead.
  return field.tag() == kEditableTag;
}

bool RouteEditorScreen::textFieldShouldReturn(ui::TextField&) {
  view()->endEditing(true);
  return true;
}

void RouteEditorScreen::touchesBegan(const ui::TouchSet&, const ui::Event&) {
  view()->endEditing(true);
}

RouteTopBar makeRouteTopBar(double width, const std::string& title, const std::string& rightName,
                            const std::string& rightTitle) {
  // With a screen width of 320, the back button spans x 0 to 60, the title 60 to 260 and the right
  // button 260 to 320. All three sit below the 20-point status area and are 44 high.
  constexpr double kHeight = RouteEditorScreen::kTopBarHeight, kButton = RouteEditorScreen::kButtonWidth;
  RouteTopBar top;
  top.bar = std::make_shared<ui::View>(ui::Rect{0, 0, width, kHeight});
  top.bar->setName("topBar");
  layout::addLabel(*top.bar, "", {kButton, 20, width - 2 * kButton, 44}, title);
  top.back = layout::addButton(*top.bar, "back", {0, 20, kButton, 44}, "返回");
  top.back->setImage("back");
  top.right = layout::addButton(*top.bar, rightName, {width - kButton, 20, kButton, 44}, rightTitle);
  return top;
}

void RouteEditorScreen::buildBar(const std::string& title) {
  setTitle(title);
  auto root = view();
  root->setBackgroundColor(ui::Color::white(1));
  const RouteTopBar top = makeRouteTopBar(root->bounds().size.width, title, "save", "保存");
  root->addSubview(top.bar);
  // The buttons hold the screen through a weak target rather than owning it.
  std::weak_ptr<const void> target = weak_from_this();
  top.back->addTarget(
      target, [this](ui::Control&) { back(); }, ui::ControlEvent::TouchUpInside);
  top.right->addTarget(
      target, [this](ui::Control&) { save(); }, ui::ControlEvent::TouchUpInside);
}

std::shared_ptr<ui::TextField> RouteEditorScreen::addField(const std::string& name,
                                                           const std::string& placeholder, int row) {
  const double width = view()->bounds().size.width;
  // Each row takes 50 points, a 40-point field plus a 10-point gap. Row 0 starts at y 74 and row 1
  // at y 124, and each field spans the width minus 20.
  auto field = layout::addField(*view(), name,
                                ui::Rect(kMargin, kTopBarHeight + kMargin + row * (kFieldHeight + kMargin),
                                         width - 2 * kMargin, kFieldHeight),
                                placeholder);
  // Making the screen the delegate is what brings the tag check and return handling into force.
  field->setDelegate(self<ui::TextFieldDelegate>());
  return field;
}

void RouteEditorScreen::opensPicker(ui::TextField& field) {
  // Listening to all events means a touch opens the picker before any editing could begin.
  field.addTarget(
      weak_from_this(), [this](ui::Control&) { openPicker(); }, ui::ControlEvent::AllEvents);
}

void RouteEditorScreen::openPicker() {
  if (presentedViewController()) return;  // one touch sends several events
  auto picker = ui::ScreenRegistry::shared().instantiate(StoryboardScreenIds::kMainIPhone,
                                                         StoryboardScreenIds::kChooseRoutesVC);
  if (auto picking = std::dynamic_pointer_cast<SearchRouteMapPicking>(picker)) {
    // The start tag tells the delegate which address the picker's answer fills.
    picking->setTag(common_route::kStartAddressTag);
    picking->setDelegate(self<SearchRouteMapDelegate>());
  }
  presentViewController(picker, true);
}

void RouteEditorScreen::showAlert(const std::string& message, const std::string& button, int tag) {
  auto alert = std::make_shared<ui::AlertView>("", message, self<ui::AlertViewDelegate>(), button);
  alert->setTag(tag);
  alert->show();
}

std::string RouteEditorScreen::currentUserId() {
  return foundation::Preferences::standard().stringForKey(UserDefaultsKeys::kUserId).value_or("");
}

}  // namespace tlvo
