/*
 * Implements the app shell that screens reach through the application delegate: window and
 * navigation setup, alerts, the loading overlay, the window HUD and toasts. The overlay and HUD
 * are kept in members so that repeated shows reuse one view. Toasts are built fresh on each call
 * and are always created on the main run loop.
 */
#include "navigation/app_shell.h"

#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/unicode_text.h"
#include "platform/net/reachability.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_input.h"
#include "platform/ui/views.h"
#include "util/kivo_style_guide.h"
#include "util/tl_time_util.h"

namespace tlvo {

namespace {

constexpr const char* kBarBackgroundImage = "bg_btn_small";

// The overlay covers the bounds, with an animation centred horizontally and the title below it.
// For example, with 320 x 568 bounds the 88 x 30 animation sits at (116, 239) and the 250 x 60
// text at (35, 274).
std::shared_ptr<ui::View> buildLoadingOverlay(const ui::Rect& bounds, const std::string& title) {
  auto overlay = std::make_shared<ui::View>(bounds);
  overlay->setName("viewLoading");
  overlay->setBackgroundColor(ui::Color::white(1, 0.6));
  const double width = bounds.size.width;
  const double height = bounds.size.height;

  auto animation =
      std::make_shared<ui::ImageView>(ui::Rect((width - 88) / 2, (height - 30) / 2 - 30, 88, 30));
  animation->setBackgroundColor(ui::Color::clear());
  animation->setAnimationImages({"loading_1.png", "loading_2.png", "loading_3.png"});
  animation->setAnimationDuration(1.0);
  animation->setAnimationRepeatCount(0);
  animation->startAnimating();
  overlay->addSubview(animation);

  auto text = std::make_shared<ui::TextView>(ui::Rect((width - 250) / 2, (height - 60) / 2 + 20, 250, 60));
  text->setTextAlignment(ui::TextAlignment::Center);
  text->setBackgroundColor(ui::Color::clear());
  text->setText(foundation::uppercaseString(title));
  text->setUserInteractionEnabled(false);
  text->setScrollEnabled(false);
  text->setEditable(false);
  text->setTextColor(KivoStyleGuide::colorDefault());
  text->setFont(KivoStyleGuide::fontRegular());
  overlay->addSubview(text);
  return overlay;
}

// Uses the shell's window when there is one, otherwise the application's key window. The toast
// goes on the root screen's view, or on the window itself when there is no root. It removes itself
// once hidden after the given seconds.
void showToastNow(const std::string& text, double seconds) {
  auto app = sharedAppShell();
  auto window = app && app->window ? app->window : ui::Application::shared().keyWindow();
  auto root = window->rootViewController();
  std::shared_ptr<ui::View> host = root ? root->view() : window;
  auto toast = ui::ProgressHUD::showHUDAddedTo(host, true);
  toast->setMode(ui::ProgressHUD::Mode::Text);
  toast->setLabelText(text);
  toast->setRemoveFromSuperViewOnHide(true);
  toast->hide(true, seconds);
}

}  // namespace

// The cast yields null when the delegate is not an AppShell, so callers check the result.
std::shared_ptr<AppShell> sharedAppShell() {
  return std::dynamic_pointer_cast<AppShell>(ui::Application::shared().delegate());
}

// Captures whatever key window exists at construction, which may be null; keyWindow() covers that
// case.
AppShell::AppShell() : window(ui::Application::shared().keyWindow()) {}

std::shared_ptr<ui::Window> AppShell::keyWindow() const {
  // Falls back to the application's current key window when none was captured.
  return window ? window : ui::Application::shared().keyWindow();
}

void AppShell::applyBarLook(ui::NavigationBar& bar) {
  bar.setBackgroundImage(kBarBackgroundImage);
  bar.setTintColor(ui::Color::white(0.92, 1));
}

// Each call makes a new stack, and the old one is released once nothing else holds it. The bar
// look is applied to every new stack.
void AppShell::setNavigationControllerRootViewController(const std::shared_ptr<ui::ViewController>& screen) {
  mainNavigationController = std::make_shared<TLNavigationViewController>(screen);
  auto target = keyWindow();
  target->setRootViewController(mainNavigationController);
  target->makeKeyAndVisible();
  applyBarLook(*mainNavigationController->navigationBar());
}

std::shared_ptr<ui::AlertView> AppShell::alertMsg(const std::string& title, const std::string& message) {
  auto alert = std::make_shared<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>(), "OK");
  alert->show();
  return alert;
}

std::optional<double> AppShell::dateFromString(const std::string& text) {
  return TLTimeUtil::dateFromString(text);
}

void AppShell::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
  // Any other tag or button does nothing, and the settings URL is opened only if the application
  // says it can be.
  if (alert.tag() != kOpenSettingsAlertTag || buttonIndex != 0) return;
  auto& app = ui::Application::shared();
  if (app.canOpenURL(ui::kOpenSettingsURLString)) app.openURL(ui::kOpenSettingsURLString);
}

void AppShell::showLoadingWithTitle(const std::string& title) {
  auto target = keyWindow();
  // The overlay is built only once, with the first title and the window bounds at that moment.
  // Later calls re-add the same view, which also raises it.
  if (!viewLoading_) viewLoading_ = buildLoadingOverlay(target->bounds(), title);
  target->addSubview(viewLoading_);
  target->bringSubviewToFront(viewLoading_);
}

void AppShell::hideLoadingView() {
  if (!viewLoading_) return;
  viewLoading_->removeFromSuperview();
  // Dropping the view means the next show builds a new one with the new title.
  viewLoading_.reset();
}

void AppShell::showHUDLoadingView(const std::optional<std::string>& text) {
  auto target = keyWindow();
  // Unlike the overlay, the HUD is created once and kept across hides, so its frame comes from the
  // first window's bounds.
  if (!HUD_) {
    HUD_ = std::make_shared<ui::ProgressHUD>();
    HUD_->setFrame(target->bounds());
  }
  // The HUD is added only when it is not already on this window.
  if (HUD_->superview() != target) target->addSubview(HUD_);
  target->bringSubviewToFront(HUD_);
  // nullopt clears the details, an empty string shows "Loading...", and any other text is shown as
  // given.
  HUD_->setDetailsLabelText(!text ? "" : text->empty() ? "Loading..." : *text);
  HUD_->show(true);
}

void AppShell::hideHUDLoadingView() {
  if (HUD_) HUD_->hide(true);
}

void AppShell::showToastMessage(const std::string& text, double seconds) {
  auto& loop = foundation::RunLoop::main();
  if (loop.isMainThread()) {
    showToastNow(text, seconds);
  } else {
    // The text is copied into the closure so it outlives the caller's string.
    loop.post([text, seconds] { showToastNow(text, seconds); });
  }
}

bool AppShell::connected() {
  return net::Reachability::shared().isReachable();
}

std::shared_ptr<ui::View> AppShell::setBoldFontDiscriptor(const std::shared_ptr<ui::View>& control) {
  // The casts are tried in order, button, text field, label, and only the first match gets the
  // font. The same pointer is returned for chaining.
  if (auto button = std::dynamic_pointer_cast<ui::Button>(control)) {
    button->titleLabel()->setFont(KivoStyleGuide::fontRegularBold());
  } else if (auto field = std::dynamic_pointer_cast<ui::TextField>(control)) {
    field->setFont(KivoStyleGuide::fontRegularBold());
  } else if (auto label = std::dynamic_pointer_cast<ui::Label>(control)) {
    label->setFont(KivoStyleGuide::fontRegularBold());
  }
  return control;
}

}  // namespace tlvo
