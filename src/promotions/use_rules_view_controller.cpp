/*
 * Shows the coupon rules page in a web view that fills the screen below a title and back button,
 * with the page address read from a setting that has a built-in default. loadView builds the
 * views, viewDidLoad makes this screen the web view's delegate and starts the load, and the end of
 * the load hides the loading HUD whether it finished or failed.
 */
#include "promotions/use_rules_view_controller.h"

#include "navigation/app_shell.h"
#include "platform/foundation/settings.h"
#include "promotions/ticket_core.h"
#include "server/app_texts.h"
#include "util/screen_layout.h"

namespace tlvo {

std::string UseRulesViewController::rulesPageAddress() {
  // Read on each call, so a changed setting applies the next time the page loads.
  return foundation::Settings::shared().text(kRulesPageSetting, kDefaultRulesPage);
}

void UseRulesViewController::loadView() {
  ui::ViewController::loadView();
  const ui::Rect screen = ui::screenBounds();
  layout::addTitleLabel(*view(), "titleLabel", {70, 27, screen.width() - 140, 30}, "使用规则");
  backButton = layout::addButton(*view(), "backButton", {10, 27, 50, 30}, "返回",
                                 self<UseRulesViewController>(), &UseRulesViewController::backButtonClick);
  useRulesWeb =
      layout::addView<ui::WebView>(*view(), "useRulesWeb", {0, 64, screen.width(), screen.height() - 64});
}

void UseRulesViewController::viewDidLoad() {
  // The delegate is set before loadWebView, so the finish or failure callback that hides the HUD
  // reaches this screen.
  useRulesWeb->setDelegate(self<ui::WebViewDelegate>());
  loadWebView();
}

void UseRulesViewController::loadWebView() {
  useRulesWeb->loadRequest(rulesPageAddress());
  // With no app shell there is no HUD, and the later hide calls also do nothing.
  if (auto app = sharedAppShell()) app->showHUDLoadingView(AppTexts::kLoading);
}

void UseRulesViewController::webViewDidFinishLoad(ui::WebView&) {
  if (auto app = sharedAppShell()) app->hideHUDLoadingView();
}

void UseRulesViewController::webViewDidFailLoadWithError(ui::WebView&, const std::string&) {
  if (auto app = sharedAppShell()) app->hideHUDLoadingView();
}

void UseRulesViewController::backButtonClick() {
  dismissViewController(true);
}

}  // namespace tlvo
