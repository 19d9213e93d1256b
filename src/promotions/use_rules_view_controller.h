#pragma once

#include <memory>
#include <string>

#include "platform/ui/view_controller.h"
#include "platform/ui/views.h"

namespace ui {
class Button;
}

namespace tlvo {

// The rules of coupons: the service's web page, presented over the coupon lists.
class UseRulesViewController : public ui::ViewController, public ui::WebViewDelegate {
 public:
  // The page's address, a setting; the built-in one is the service's web host (the sandbox's
  // address by default). A deployment sets its HTTPS address.
  static constexpr const char* kRulesPageSetting = "web.coupon_rules_url";
  static constexpr const char* kDefaultRulesPage = "http://127.0.0.1/coupon/explain";
  static std::string rulesPageAddress();

  void loadView() override;
  void viewDidLoad() override;
  // Loads the page, then shows the HUD; the end of the load, finished or failed, takes it down.
  void loadWebView();
  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webViewDidFailLoadWithError(ui::WebView& webView, const std::string& error) override;
  // Dismisses this screen.
  void backButtonClick();

  // Outlets.
  std::shared_ptr<ui::WebView> useRulesWeb;
  std::shared_ptr<ui::Button> backButton;
};

}  // namespace tlvo
