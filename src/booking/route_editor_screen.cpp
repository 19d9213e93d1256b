#include "booking/route_editor_screen.h"

#include "booking/common_route_core.h"
#include "platform/foundation/preferences.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/views.h"
#include "store/user_defaults_keys.h"
#include "navigation/storyboard_screen_ids.h"

namespace tlvo {

bool RouteEditorScreen::textFieldShouldBeginEditing(ui::TextField& field) {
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
  constexpr double kHeight = RouteEditorScreen::kTopBarHeight, kButton = RouteEditorScreen::kButtonWidth;
  RouteTopBar top;
  top.bar = std::make_shared<ui::View>(ui::Rect{0, 0, width, kHeight});
  top.bar->setName("topBar");
  auto titleLabel = std::make_shared<ui::Label>(ui::Rect{kButton, 20, width - 2 * kButton, 44});
  titleLabel->setText(title);
  top.bar->addSubview(titleLabel);
  top.back = std::make_shared<ui::Button>(ui::Rect{0, 20, kButton, 44});
  top.back->setName("back");
  top.back->setImage("back");
  top.back->setTitle("返回");
  top.bar->addSubview(top.back);
  top.right = std::make_shared<ui::Button>(ui::Rect{width - kButton, 20, kButton, 44});
  top.right->setName(rightName);
  top.right->setTitle(rightTitle);
  top.bar->addSubview(top.right);
  return top;
}

void RouteEditorScreen::buildBar(const std::string& title) {
  setTitle(title);
  auto root = view();
  root->setBackgroundColor(ui::Color::white(1));
  const RouteTopBar top = makeRouteTopBar(root->bounds().size.width, title, "save", "保存");
  root->addSubview(top.bar);
  std::weak_ptr<const void> target = weak_from_this();
  top.back->addTarget(target, [this](ui::Control&) { back(); }, ui::ControlEvent::TouchUpInside);
  top.right->addTarget(target, [this](ui::Control&) { save(); }, ui::ControlEvent::TouchUpInside);
}

std::shared_ptr<ui::TextField> RouteEditorScreen::addField(const std::string& name, const std::string& placeholder,
                                                           int row) {
  const double width = view()->bounds().size.width;
  auto field = std::make_shared<ui::TextField>(
      ui::Rect{kMargin, kTopBarHeight + kMargin + row * (kFieldHeight + kMargin), width - 2 * kMargin, kFieldHeight});
  field->setName(name);
  field->setPlaceholder(placeholder);
  field->setDelegate(self<ui::TextFieldDelegate>());
  view()->addSubview(field);
  return field;
}

void RouteEditorScreen::opensPicker(ui::TextField& field) {
  field.addTarget(weak_from_this(), [this](ui::Control&) { openPicker(); }, ui::ControlEvent::AllEvents);
}

void RouteEditorScreen::openPicker() {
  if (presentedViewController()) return;  // one touch sends several events
  auto picker = ui::ScreenRegistry::shared().instantiate(StoryboardScreenIds::kMainIPhone,
                                                         StoryboardScreenIds::kChooseRoutesVC);
  if (auto picking = std::dynamic_pointer_cast<SearchRouteMapPicking>(picker)) {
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
