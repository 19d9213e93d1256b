/*
 * Tests the app delegate's window overlays and static helpers by reading a text dump of the window
 * (ui::renderWindow) and tapping views by name through the test driver. The fixture first installs
 * a plain root screen. The tests cover the full-window loading overlay, the window HUD that is
 * reused between shows, and toasts that are posted from any thread and last two seconds on the
 * simulated clock. They also cover the reachability-based connected flag, the bold-font helper and
 * the button layout of TLAlertView.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "app/app_delegate.h"
#include "navigation/tl_alert_view.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/net/reachability.h"
#include "platform/ui/controls.h"
#include "platform/ui/render.h"
#include "platform/ui/text_input.h"
#include "platform/ui/views.h"
#include "src/app/app_test_support.h"
#include "util/kivo_style_guide.h"

namespace {

using testing::HasSubstr;
using testing::Not;

class OverlayTest : public testsupport::AppDelegateTest {
 protected:
  void SetUp() override {
    AppDelegateTest::SetUp();
    root = std::make_shared<ui::ViewController>();
    delegate->setNavigationControllerRootViewController(root);
  }
  // Counts occurrences of what in text, resuming one character past each hit, so overlapping
  // matches count as well.
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  std::shared_ptr<ui::ViewController> root;
};

TEST_F(OverlayTest, LoadingOverlayKeepsItsFirstTitleUntilHidden) {
  delegate->showLoadingWithTitle("login");
  // The title is shown upper-cased.
  EXPECT_THAT(ui::renderWindow(), HasSubstr("TextView \"LOGIN\""));
  auto overlay = delegate->loadingView();
  ASSERT_NE(overlay, nullptr);
  // The overlay fills the window bounds and is the window's topmost subview.
  EXPECT_EQ(overlay->frame(), window()->bounds());
  EXPECT_EQ(window()->subviews().back(), overlay);

  // A second show while the overlay is up keeps the same overlay and its first title.
  delegate->showLoadingWithTitle("正在计算距离。。。。");
  EXPECT_EQ(delegate->loadingView(), overlay);
  EXPECT_THAT(ui::renderWindow(), Not(HasSubstr("正在计算距离")));

  // A new root does not take the overlay away.
  delegate->setNavigationControllerRootViewController(std::make_shared<ui::ViewController>());
  EXPECT_THAT(ui::renderWindow(), HasSubstr("LOGIN"));

  delegate->hideLoadingView();
  EXPECT_EQ(delegate->loadingView(), nullptr);
  EXPECT_EQ(overlay->superview(), nullptr);
  // A second hide with nothing shown must not fail.
  delegate->hideLoadingView();

  delegate->showLoadingWithTitle("加载数据中。。。。");
  // After a hide, the next show takes its new title and shows an animating image.
  EXPECT_THAT(ui::renderWindow(), HasSubstr("TextView \"加载数据中。。。。\""));
  EXPECT_THAT(ui::renderWindow(), HasSubstr("Image (animating)"));

  // Upper case as the platform writes it, for every script; the style guide's colour and font.
  delegate->hideLoadingView();
  delegate->showLoadingWithTitle("straße über ǆ 登陆");
  // Full case mapping is expected: ß becomes SS, ǆ becomes Ǆ, and the Chinese text is unchanged.
  EXPECT_THAT(ui::renderWindow(), HasSubstr("TextView \"STRASSE ÜBER Ǆ 登陆\""));
  // The title's text view is the overlay's last subview.
  auto text = std::dynamic_pointer_cast<ui::TextView>(delegate->loadingView()->subviews().back());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->textColor(), tlvo::KivoStyleGuide::colorDefault());
  EXPECT_EQ(text->font(), tlvo::KivoStyleGuide::fontRegular());
}

TEST_F(OverlayTest, TheLoadingOverlayTakesTheTouchesMeantForTheScreenUnderIt) {
  auto button = std::make_shared<ui::Button>(ui::Rect(20, 200, 100, 40));
  button->setName("btnWantOrder");
  int taps = 0;
  button->addAction([&](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
  root->view()->addSubview(button);
  // This tap reaches the button before the overlay exists, which makes the first of the two
  // counted taps.
  driver.tap("btnWantOrder");
  delegate->showLoadingWithTitle("login");
  try {
    // While the overlay is up, the driver throws a DriverError naming the covering view, so
    // ADD_FAILURE runs only if the tap got through.
    driver.tap("btnWantOrder");
    ADD_FAILURE() << "the tap went through the overlay";
  } catch (const ui::DriverError& e) {
    EXPECT_THAT(e.what(), HasSubstr("covered by View #viewLoading"));
  }
  delegate->hideLoadingView();
  driver.tap("btnWantOrder");
  // Two taps count: the one before the overlay and the one after it was hidden.
  EXPECT_EQ(taps, 2);
}

TEST_F(OverlayTest, WindowHudShowsItsTextAndIsKept) {
  delegate->showHUDLoadingView("");
  // An empty text shows the default "Loading...".
  EXPECT_THAT(ui::renderWindow(), HasSubstr("HUD \"Loading...\""));
  auto hud = delegate->hud();
  delegate->hideHUDLoadingView();
  EXPECT_THAT(ui::renderWindow(), Not(HasSubstr("HUD")));
  // Hiding takes the HUD off screen but keeps it in the window, so the next show reuses the same
  // object.
  EXPECT_EQ(hud->superview(), window());

  delegate->showHUDLoadingView("加载中...");
  EXPECT_EQ(delegate->hud(), hud);
  EXPECT_THAT(ui::renderWindow(), HasSubstr("HUD \"加载中...\""));
  delegate->showHUDLoadingView(std::nullopt);
  // Passing nullopt clears the details text to empty.
  EXPECT_EQ(hud->detailsLabelText(), "");
}

TEST_F(OverlayTest, ToastsFromAnyThreadShowOnTheMainThreadForTwoSeconds) {
  std::thread([] { tlvo::AppDelegate::showToastMessage("网络繁忙，请稍后再试."); }).join();
  // The toast is posted to the main loop, so it shows only once the loop is drained.
  EXPECT_THAT(ui::renderWindow(), Not(HasSubstr("Toast")));
  loop().drain();
  EXPECT_THAT(ui::renderWindow(), HasSubstr("Toast \"网络繁忙，请稍后再试.\""));
  auto toast = std::dynamic_pointer_cast<ui::ProgressHUD>(
      delegate->mainNavigationController->view()->subviews().back());
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->mode(), ui::ProgressHUD::Mode::Text);

  // The first toast appears at t=0 and the second at t=1. At t=2 only the first has gone, and at
  // t=3 both have gone, so each lasts two seconds.
  advance(1.0);
  tlvo::AppDelegate::showToastMessage("second");
  EXPECT_EQ(count(ui::renderWindow(), "Toast"), 2);
  advance(1.0);
  EXPECT_EQ(count(ui::renderWindow(), "Toast"), 1);
  EXPECT_EQ(toast->superview(), nullptr);
  advance(1.0);
  EXPECT_EQ(count(ui::renderWindow(), "Toast"), 0);
}

TEST_F(OverlayTest, ConnectedFollowsReachability) {
  auto& reachability = net::Reachability::shared();
  EXPECT_TRUE(tlvo::AppDelegate::connected());  // unknown counts as online
  reachability.setStatus(net::Reachability::Status::notReachable);
  EXPECT_FALSE(tlvo::AppDelegate::connected());
  reachability.setStatus(net::Reachability::Status::reachable);
  EXPECT_TRUE(tlvo::AppDelegate::connected());
}

TEST_F(OverlayTest, BoldFontGoesOnButtonsFieldsAndLabelsOnly) {
  const ui::Font bold = ui::Font::named("OpenSans-Bold", 13);
  auto button = std::make_shared<ui::Button>();
  auto field = std::make_shared<ui::TextField>();
  auto label = std::make_shared<ui::Label>();
  auto image = std::make_shared<ui::ImageView>("logo");
  // The helper returns its argument. For a button it sets the title label's font.
  EXPECT_EQ(tlvo::AppDelegate::setBoldFontDiscriptor(button), button);
  EXPECT_EQ(button->titleLabel()->font(), bold);
  tlvo::AppDelegate::setBoldFontDiscriptor(field);
  EXPECT_EQ(field->font(), bold);
  tlvo::AppDelegate::setBoldFontDiscriptor(label);
  EXPECT_EQ(label->font(), bold);
  // An image view is returned unchanged.
  EXPECT_EQ(tlvo::AppDelegate::setBoldFontDiscriptor(image), image);
}

TEST_F(OverlayTest, TLAlertViewShowsTheButtonsAndTag) {
  auto alert = tlvo::TLAlertView::showAlertWith("提示", "取消订单?", {}, "否", "是", 7);
  // The alert becomes the window's top panel, keeps tag 7, and lists the cancel title before the
  // other title.
  EXPECT_EQ(window()->topPanel(), alert);
  EXPECT_EQ(alert->tag(), 7);
  EXPECT_EQ(alert->numberOfButtons(), 2);
  EXPECT_EQ(alert->buttonTitleAtIndex(0), "否");
  EXPECT_EQ(alert->buttonTitleAtIndex(1), "是");

  auto single = tlvo::TLAlertView::showAlertWith("", "msg", {}, std::nullopt, "OK", 1);
  EXPECT_EQ(single->numberOfButtons(), 1);
  // With no cancel title there is one button and cancelButtonIndex is -1.
  EXPECT_EQ(single->cancelButtonIndex(), -1);

  // The shorter overload takes only a tag and fills in default titles for both buttons.
  auto defaults = tlvo::TLAlertView::showAlertWith("", "msg", {}, 2);
  EXPECT_EQ(defaults->buttonTitleAtIndex(0), "取消");
  EXPECT_EQ(defaults->buttonTitleAtIndex(1), "确定");
}

}  // namespace
