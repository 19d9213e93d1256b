// The about screen and the user agreement.

#include "account/about_vc.h"

#include <string>

#include <gtest/gtest.h>

#include "account/user_agreement.h"
#include "platform/services/call_log.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_input.h"
#include "platform/ui/views.h"
#include "src/account/account_test_support.h"

namespace {

// Fixture that only adds a way to find the web views the about screen has inserted, so it needs no
// sign-in.
class AboutVCTest : public testsupport::AccountScreenTest {
 protected:
  // Looks only at the direct subviews of the screen's root view, in their order, so a web view
  // nested deeper inside another view is not found.
  std::vector<std::shared_ptr<ui::WebView>> webViews(const std::shared_ptr<ui::ViewController>& screen) {
    std::vector<std::shared_ptr<ui::WebView>> found;
    for (const auto& v : screen->view()->subviews())
      if (auto web = std::dynamic_pointer_cast<ui::WebView>(v)) found.push_back(web);
    return found;
  }
};

TEST_F(AboutVCTest, EachHotlineTapAddsAnInvisibleWebViewLoadingTheCall) {
  auto about = std::make_shared<tlvo::AboutVC_N>();
  showRoot(std::make_shared<ui::ViewController>());
  delegate->mainNavigationController->pushViewController(about, false);
  for (int call = 0; call < 2; ++call) {
    driver.tap("btnCallPhone");
    // Draining the loop lets the phone's confirmation panel appear before it is inspected.
    loop().drain();
    ASSERT_NE(driver.topPanel(), nullptr) << "the phone offers the call";
    EXPECT_EQ(driver.topPanel()->title(), tlvo::AccountSettings::hotline());
    // Cancelling closes the panel, so the next tap raises a new one, and no call is ever placed.
    driver.pressAlertButton("取消");
  }
  auto offers = services::CallLog::shared().callsOf("phone.offer");
  // One offer is logged per tap, and the second offer is checked to name the hotline.
  ASSERT_EQ(offers.size(), 2u);
  EXPECT_EQ(offers[1].text(), "phone.offer(number=" + tlvo::AccountSettings::hotline() + ")");
  EXPECT_TRUE(services::CallLog::shared().callsOf("phone.call").empty());
  auto views = webViews(about);
  // Each tap leaves its own web view behind, so two taps give two views rather than one reused
  // view.
  ASSERT_EQ(views.size(), 2u);
  for (const auto& web : views) {
    // A default Rect has zero size, which is what keeps each web view out of sight.
    EXPECT_EQ(web->frame(), ui::Rect());
    // Each view was asked for exactly one address, the tel: form of the hotline.
    EXPECT_EQ(web->requestedURLs(), std::vector<std::string>{"tel:" + tlvo::AccountSettings::hotline()});
  }
}

TEST_F(AboutVCTest, TheWebSiteOpensOutsideTheApp) {
  showRoot(std::make_shared<tlvo::AboutVC_N>());
  driver.tap("btnWebsite");
  // The site goes through the application's URL opener rather than a web view; only the last
  // opened URL is compared.
  ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
  EXPECT_EQ(ui::Application::shared().openedURLs().back(), tlvo::AccountSettings::website());
}

// The one back button must pop when the screen was pushed and dismiss when it was presented.
TEST_F(AboutVCTest, BackPopsWhenPushedAndDismissesWhenPresented) {
  auto root = showRoot(std::make_shared<ui::ViewController>());
  auto navigation = delegate->mainNavigationController;

  auto pushed = std::make_shared<tlvo::AboutVC_N>();
  navigation->pushViewController(pushed, false);
  driver.tap("btnBack");
  EXPECT_EQ(navigation->topViewController(), root);

  auto presented = std::make_shared<tlvo::AboutVC_N>();
  root->presentViewController(presented, false);
  ASSERT_EQ(driver.visibleScreen(), presented);
  driver.tap("btnBack");
  EXPECT_EQ(driver.visibleScreen(), root);
  // Dismissing must not also pop the stack under it, which still holds just the root.
  EXPECT_EQ(navigation->viewControllers().size(), 1u) << "nothing was popped under it";
}

TEST_F(AboutVCTest, TheAgreementShowsItsTextUnderItsTitle) {
  showRoot(std::make_shared<ui::ViewController>());
  auto agreement = std::make_shared<tlvo::UserProtocolVC>();
  delegate->mainNavigationController->pushViewController(agreement, false);
  EXPECT_EQ(agreement->navigationItem().title(), "用户协议");
  EXPECT_EQ(agreement->txvUserProtocol->text(), tlvo::kUserAgreementText);
  EXPECT_FALSE(agreement->txvUserProtocol->isEditable());
  std::string text = tlvo::kUserAgreementText;
  // The title is the text before the first newline.
  EXPECT_EQ(text.substr(0, text.find('\n')), "塔卢沃快跑用户使用协议");
  // Spot-checks that the first, second and twelfth section headings each start a line.
  for (const char* section : {"\n一、", "\n二、", "\n十二、"})
    EXPECT_NE(text.find(section), std::string::npos) << section;
  driver.tap("btnBack");
  // Back pops the agreement, leaving only the root on the stack.
  EXPECT_EQ(delegate->mainNavigationController->viewControllers().size(), 1u);
}

}  // namespace
