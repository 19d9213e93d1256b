/*
 * Shows one promotion's page in a web view under a 64-point top strip that holds back and share
 * buttons. viewDidLoad makes the screen the web view's delegate before loadWebView runs, so the
 * finish and fail callbacks hide the HUD that loadWebView shows. An address that is not http or
 * https goes straight to the fail callback. share turns the promotion into share content through
 * ActivityCore and shows the share sheet, whose states become alerts.
 */
#include "promotions/activity_detail_view_controller.h"

#include "model/share_list_model.h"
#include "navigation/app_shell.h"
#include "platform/services/share_sdk.h"
#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"
#include "promotions/activity_core.h"
#include "server/app_texts.h"
#include "util/screen_layout.h"

namespace tlvo {

namespace {

void hideLoading() {
  if (auto app = sharedAppShell()) app->hideHUDLoadingView();
}

}  // namespace

// Only stores the promotion; the view is built in loadView, and the page loads from viewDidLoad.
std::shared_ptr<ActivityDetailViewController> ActivityDetailViewController::initWithPromotions(
    std::shared_ptr<ShareListModel> promotion) {
  auto screen = std::make_shared<ActivityDetailViewController>();
  screen->promotions = std::move(promotion);
  return screen;
}

void ActivityDetailViewController::loadView() {
  ui::ViewController::loadView();
  const ui::Rect screen = ui::screenBounds();
  backButton = layout::addButton(*view(), "backBtn", {10, 27, 50, 30}, "返回",
                                 self<ActivityDetailViewController>(), &ActivityDetailViewController::back);
  shareButton =
      layout::addButton(*view(), "shareBtn", {screen.width() - 60, 27, 50, 30}, "分享",
                        self<ActivityDetailViewController>(), &ActivityDetailViewController::shareBtnClick);
  shareWeb = layout::addView<ui::WebView>(*view(), "shareWeb", {0, 64, screen.width(), screen.height() - 64});
}

void ActivityDetailViewController::viewDidLoad() {
  // The delegate is set before the load, so the finish or fail callback can hide the HUD that
  // loadWebView shows.
  shareWeb->setDelegate(self<ui::WebViewDelegate>());
  loadWebView();
}

void ActivityDetailViewController::loadWebView() {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
  if (auto app = sharedAppShell()) app->showHUDLoadingView(AppTexts::kLoading);
  // Without a promotion the address is an empty value, which fails the check below.
  const foundation::Value url = promotions ? promotions->url : foundation::Value();
  if (!ActivityCore::isWebPageAddress(url)) {
    // Not a web page (a "tel:" or "javascript:" address, or none): nothing is loaded.
    webViewDidFailLoadWithError(*shareWeb, "not a web address");
    return;
  }
  // The check passed, so url holds a string.
  shareWeb->loadRequest(url.get<std::string>());
}

void ActivityDetailViewController::webViewDidFinishLoad(ui::WebView&) {
  hideLoading();
}

void ActivityDetailViewController::webViewDidFailLoadWithError(ui::WebView&, const std::string&) {
  hideLoading();
}

void ActivityDetailViewController::shareBtnClick() {
  share();
}

void ActivityDetailViewController::share() {
  // With no promotion, or no share image, the button does nothing.
  if (!promotions) return;
  const auto content = ActivityCore::shareContent(*promotions);
  if (!content) return;
  services::ShareParams params{content->text, content->images, content->url, content->title,
                               services::ShareContentType::Auto};
  services::ShareSdk::showShareActionSheet(
      nullptr, {}, params, [](services::ShareResponseState state, const std::optional<std::string>& error) {
        const auto alert = ActivityCore::alertForShareState(state, error);
        if (!alert) return;
        std::make_shared<ui::AlertView>(alert->title, alert->message, std::weak_ptr<ui::AlertViewDelegate>(),
                                        alert->button)
            ->show();
      });
}

// The whole screen is dismissed, animated.
void ActivityDetailViewController::back() {
  dismissViewController(true);
}

}  // namespace tlvo
