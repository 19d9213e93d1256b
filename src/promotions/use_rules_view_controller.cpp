#include "promotions/use_rules_view_controller.h"

#include "navigation/app_shell.h"
#include "platform/foundation/settings.h"
#include "promotions/promotions_views.h"
#include "promotions/ticket_core.h"

namespace tlvo {

std::string UseRulesViewController::rulesPageAddress() {
  return foundation::Settings::shared().text(kRulesPageSetting, kDefaultRulesPage);
}

void UseRulesViewController::loadView() {
  ui::ViewController::loadView();
  view()->addSubview(makeTitleLabel("使用规则"));
  backButton = makeBarButton("backButton", "返回", {10, 27, 50, 30});
  onEvent(*backButton, self<UseRulesViewController>(), &UseRulesViewController::backButtonClick);
  view()->addSubview(backButton);
  useRulesWeb = makePageView("useRulesWeb");
  view()->addSubview(useRulesWeb);
}

void UseRulesViewController::viewDidLoad() {
  useRulesWeb->setDelegate(self<ui::WebViewDelegate>());
  loadWebView();
}

void UseRulesViewController::loadWebView() {
  useRulesWeb->loadRequest(rulesPageAddress());
  if (auto app = sharedAppShell()) app->showHUDLoadingView(TicketCore::kLoadingText);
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
