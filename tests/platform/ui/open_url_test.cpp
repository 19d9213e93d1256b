/*
 * Tests URL handling: ui::checkURL sorts a URL into a Kind and, for calls, extracts the number,
 * and each case also expects canOpenURL to agree with whether that kind is Refused. openURL dials
 * directly, shows a call prompt, or records the URL. Calls, offers and refusals go to the shared
 * call log, which SetUp clears and callLog() turns into text lines. The allowed app schemes come
 * from a setting that TearDown removes, so a change made in one test does not carry into the next.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/foundation/settings.h"
#include "platform/services/call_log.h"
#include "platform/ui/application.h"
#include "platform/ui/open_url.h"
#include "platform/ui/phone.h"
#include "platform/ui/render.h"
#include "platform/ui/window.h"
#include "support/ui_test.h"

namespace {

using Kind = ui::URLCheck::Kind;
using ::testing::ElementsAre;

class OpenURLTest : public testsupport::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    services::CallLog::shared().clear();
    window()->setRootViewController(std::make_shared<ui::ViewController>());
  }
  void TearDown() override {
    foundation::Settings::shared().remove(ui::kURLSchemesSetting);
    UITest::TearDown();
  }
  static std::vector<std::string> callLog() {
    std::vector<std::string> out;
    for (const auto& c : services::CallLog::shared().calls()) out.push_back(c.text());
    return out;
  }
  ui::Application& app = ui::Application::shared();
};

TEST_F(OpenURLTest, TheGateLetsOnlyTheAppsSchemesThrough) {
  struct Case {
    const char* url;
    Kind kind;
    const char* number;
  };
  const Case cases[] = {
      {"http://www.example.test/", Kind::Web, ""},
      {"HTTPS://www.example.test/a?b=1", Kind::Web, ""},
      {"http:relative", Kind::Refused, ""},
      {"tel:13800138000", Kind::Call, "13800138000"},
      {"tel://13800138000", Kind::Call, "13800138000"},
      {"tel:+86-400-800-1234", Kind::Call, "+86-400-800-1234"},
      {"telprompt://4008001234", Kind::CallPrompt, "4008001234"},
      {"tel:", Kind::Refused, ""},
      {"tel://", Kind::Refused, ""},
      {"tel:138 0013", Kind::Refused, ""},
      {"tel:138;phone-context=x", Kind::Refused, ""},
      {"tel:*21#", Kind::Refused, ""},
      {"tel:1380?x=1", Kind::Refused, ""},
      {"app-settings:", Kind::Settings, ""},
      {"app-settings:root=General", Kind::Refused, ""},
      {"weixin://app/pay/?partnerId=1", Kind::App, ""},
      {"alipay://alipayclient/?x", Kind::App, ""},
      {"mqqapi://share", Kind::App, ""},
      {"file:///etc/passwd", Kind::Refused, ""},
      {"javascript:alert(1)", Kind::Refused, ""},
      {"sms:10086", Kind::Refused, ""},
      {"", Kind::Refused, ""},
      {":nothing", Kind::Refused, ""},
      {"1tel:123", Kind::Refused, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto check = ui::checkURL(c.url);
    EXPECT_EQ(check.kind, c.kind);
    EXPECT_EQ(check.number, c.number);
    EXPECT_EQ(app.canOpenURL(c.url), c.kind != Kind::Refused);
  }
}

TEST_F(OpenURLTest, TheAppSchemesAreASetting) {
  // The setting replaces the built-in app scheme list rather than adding to it, so a default
  // scheme is then refused; the match ignores case.
  foundation::Settings::shared().set(ui::kURLSchemesSetting, foundation::Value{"mywallet"});
  EXPECT_EQ(ui::checkURL("MyWallet://pay").kind, Kind::App);
  EXPECT_EQ(ui::checkURL("weixin://pay").kind, Kind::Refused);
  // The settings page's scheme cannot be widened through the list.
  foundation::Settings::shared().set(ui::kURLSchemesSetting, foundation::Value{"app-settings"});
  EXPECT_EQ(ui::checkURL("app-settings:root=General").kind, Kind::Refused);
}

TEST_F(OpenURLTest, OpeningDialsAsksOrLeavesAndRefusesWithoutItsQuery) {
  EXPECT_TRUE(app.openURL("tel://13800138000"));
  EXPECT_THAT(callLog(), ElementsAre("phone.call(number=13800138000)"));
  EXPECT_EQ(window()->topPanel(), nullptr);

  EXPECT_TRUE(app.openURL("telprompt://4008001234"));
  auto prompt = std::dynamic_pointer_cast<ui::CallPrompt>(window()->topPanel());
  ASSERT_NE(prompt, nullptr);
  EXPECT_NE(ui::renderWindow().find("Call \"4008001234\"\n  Button \"取消\"\n  Button \"呼叫\"\n"),
            std::string::npos);
  // Pressing the dial button logs the call after the offer and closes the prompt.
  driver.pressAlertButton("呼叫");
  EXPECT_EQ(window()->topPanel(), nullptr);

  EXPECT_TRUE(app.openURL("http://www.example.test/about"));
  // Refused URLs return false, stay out of openedURLs, and appear in the log without their query
  // or fragment.
  EXPECT_FALSE(app.openURL("file:///etc/passwd?token=secret#frag"));
  EXPECT_FALSE(app.openURL("tel:1380?token=secret"));
  EXPECT_THAT(app.openedURLs(),
              ElementsAre("tel://13800138000", "telprompt://4008001234", "http://www.example.test/about"));
  EXPECT_THAT(callLog(), ElementsAre("phone.call(number=13800138000)", "phone.offer(number=4008001234)",
                                     "phone.call(number=4008001234)",
                                     "application.openURL.refused(url=file:///etc/passwd)",
                                     "application.openURL.refused(url=tel:1380)"));
}

TEST_F(OpenURLTest, TheSettingsPageOpensFromSystem8On) {
  EXPECT_TRUE(app.canOpenURL(ui::kOpenSettingsURLString));
  // The settings URL is accepted at the default system version; below 8 both checks refuse it and
  // nothing is recorded as opened.
  app.setSystemVersion("7.1.2");
  EXPECT_FALSE(app.canOpenURL(ui::kOpenSettingsURLString));
  EXPECT_FALSE(app.openURL(ui::kOpenSettingsURLString));
  EXPECT_TRUE(app.openedURLs().empty());
}

TEST_F(OpenURLTest, ACancelledPromptDialsNothing) {
  ui::Phone::offerCall("4008001234");
  // offerCall logs only the offer; the cancel button closes the prompt without adding a call
  // entry.
  driver.pressAlertButton("取消");
  EXPECT_THAT(callLog(), ElementsAre("phone.offer(number=4008001234)"));
  EXPECT_EQ(window()->topPanel(), nullptr);
}

}  // namespace
