#pragma once

#include <memory>

#include "platform/ui/view_controller.h"
#include "platform/ui/views.h"

namespace ui {
class Button;
}

namespace tlvo {

struct ShareListModel;

// One promotion's web page, presented over the list, with a share button that offers the
// promotion through the share sheet.
class ActivityDetailViewController : public ui::ViewController, public ui::WebViewDelegate {
 public:
  static std::shared_ptr<ActivityDetailViewController> initWithPromotions(
      std::shared_ptr<ShareListModel> promotion);

  void loadView() override;
  void viewDidLoad() override;
  // Hides the bar, shows the HUD and loads the promotion's page (an http or https address only;
  // anything else counts as a failed load).
  void loadWebView();
  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webViewDidFailLoadWithError(ui::WebView& webView, const std::string& error) override;

  void shareBtnClick();
  // The share sheet with the promotion's share content; nothing without a share image.
  void share();
  // Dismisses this screen.
  void back();

  // Outlets.
  std::shared_ptr<ui::WebView> shareWeb;
  std::shared_ptr<ui::Button> shareButton;
  std::shared_ptr<ui::Button> backButton;

  std::shared_ptr<ShareListModel> promotions;
};

}  // namespace tlvo
