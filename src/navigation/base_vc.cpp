/*
 * Implements the base screen: paired analytics page logging around appearance, a custom title
 * label, and a back button that pops through the navigation controller. viewDidLoad sets the pop
 * animation, so a setBackBarItem(false) made before the view loads is overwritten to true.
 */
#include "navigation/base_vc.h"

#include "platform/services/analytics.h"
#include "platform/ui/controls.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/views.h"

namespace tlvo {

void BaseVC::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  // Resets animPop on load. Call setBackBarItem(bool) after this to make the pop unanimated.
  animPop = true;
}

void BaseVC::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Every subclass logs under the same name, so begin and end always pair on kPageName.
  services::Analytics::beginLogPageView(kPageName);
}

void BaseVC::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  services::Analytics::endLogPageView(kPageName);
}

void BaseVC::setNavBarTitle(const std::string& title) {
  auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, 100, 30));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setBackgroundColor(ui::Color::clear());
  label->setFont(ui::Font::boldSystem(18));
  label->setTextColor(ui::Color::white(1));
  label->setText(title);
  navigationItem().setTitleView(label);
}

void BaseVC::setBackBarItem() {
  navigationItem().setHidesBackButton(true);
  auto button = std::make_shared<ui::Button>(ui::Rect(0, 0, 25, 25));
  button->setName("btnBack");
  button->setImage("back");
  // The closure reads animPop when it is tapped, not when it is set up.
  button->addTarget(
      weak_from_this(), [this](ui::Control&) { onClickBackBarItem(); }, ui::ControlEvent::TouchUpInside);
  navigationItem().setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(button));
}

void BaseVC::setBackBarItem(bool pop) {
  animPop = pop;
  setBackBarItem();
}

void BaseVC::onClickBackBarItem() {
  // Does nothing when the screen is not inside a navigation controller.
  if (auto navigation = navigationController()) navigation->popViewController(animPop);
}

}  // namespace tlvo
