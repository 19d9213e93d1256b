/*
 * Tests the share action sheet through the UI test driver: showing it with the registered or given
 * platforms, pressing a button, and the states its callback reports. SetUp registers three
 * platforms without callbacks and clears the log, and TearDown removes the two outcome settings
 * and resets the share state. A platform choice reports Begin at once and its outcome on a later
 * loop turn, taken from the outcome and error settings.
 */
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/foundation/settings.h"
#include "platform/services/call_log.h"
#include "platform/services/share_sdk.h"
#include "platform/ui/alert.h"
#include "support/ui_test.h"

namespace {

using services::CallLog;
using services::SharePlatform;
using services::ShareResponseState;
using services::ShareSdk;

// One callback report. The defaulted comparison lets whole report vectors be compared.
struct Reported {
  ShareResponseState state;
  std::optional<std::string> error;
  bool operator==(const Reported&) const = default;
};

class ShareSheetTest : public testsupport::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    CallLog::shared().clear();
    ShareSdk::registerApp("key", {SharePlatform::SMS, SharePlatform::WeChat, SharePlatform::QQ}, nullptr,
                          nullptr);
  }
  void TearDown() override {
    for (const char* key : {services::kShareOutcomeSetting, services::kShareErrorSetting})
      foundation::Settings::shared().remove(key);
    ShareSdk::reset();
    CallLog::shared().clear();
    UITest::TearDown();
  }

  void show(std::vector<SharePlatform> items = {}) {
    // Text, image list, page address and title, logged in that order when the sheet is shown.
    services::ShareParams params{"分享文字", {"http://h/i.png"}, "http://h/p", "标题"};
    ShareSdk::showShareActionSheet(nullptr, items, params,
                                   [this](ShareResponseState state, const auto& error) {
                                     reported.push_back({state, error});
                                   });
  }

  std::vector<Reported> reported;
};

TEST_F(ShareSheetTest, SheetOffersTheRegisteredPlatformsAndRecordsItsContent) {
  show();
  auto sheet = driver.topPanel();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->kind(), "ActionSheet");
  // Four buttons: the three registered platforms plus cancel.
  ASSERT_EQ(sheet->numberOfButtons(), 4);
  EXPECT_EQ(sheet->buttonTitleAtIndex(0), "短信");
  EXPECT_EQ(sheet->buttonTitleAtIndex(1), "微信");
  EXPECT_EQ(sheet->buttonTitleAtIndex(2), "QQ");
  EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
  ASSERT_EQ(CallLog::shared().callsOf("share.showShareActionSheet").size(), 1u);
  EXPECT_EQ(CallLog::shared().callsOf("share.showShareActionSheet")[0].args,
            (std::vector<std::string>{"platforms=19,997,998", "type=auto", "text=分享文字",
                                      "images=http://h/i.png", "url=http://h/p", "title=标题"}));
  // Showing the sheet reports nothing until a button is pressed.
  EXPECT_TRUE(reported.empty());

  driver.pressAlertButton("取消");
  EXPECT_EQ(driver.topPanel(), nullptr);
  // Cancel closes the sheet and reports Cancel once, with no error.
  EXPECT_EQ(reported, (std::vector<Reported>{{ShareResponseState::Cancel, std::nullopt}}));
}

TEST_F(ShareSheetTest, ChoiceReportsBegunThenTheOutcomeOfTheSettings) {
  struct Case {
    const char* outcome;  // nullptr: unset
    const char* error;
    Reported last;
  };
  // Unset gives success. "success" ignores any error text. "fail" reports the error setting's
  // text, or a fixed message when that setting is missing.
  const Case cases[] = {
      {nullptr, nullptr, {ShareResponseState::Success, std::nullopt}},
      {"success", "ignored", {ShareResponseState::Success, std::nullopt}},
      {"fail", "网络不给力", {ShareResponseState::Fail, "网络不给力"}},
      {"fail", nullptr, {ShareResponseState::Fail, "分享出错，请稍后再试"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outcome ? c.outcome : "unset");
    auto& settings = foundation::Settings::shared();
    // Both settings are cleared each case, so no earlier case's values remain.
    settings.remove(services::kShareOutcomeSetting);
    settings.remove(services::kShareErrorSetting);
    if (c.outcome) settings.set(services::kShareOutcomeSetting, c.outcome);
    if (c.error) settings.set(services::kShareErrorSetting, c.error);
    reported.clear();
    CallLog::shared().clear();
    show();
    driver.pressAlertButton("微信");
    EXPECT_EQ(driver.topPanel(), nullptr);
    EXPECT_EQ(reported, (std::vector<Reported>{{ShareResponseState::Begin, std::nullopt}}))
        << "the outcome comes on a later turn";
    loop().drain();
    EXPECT_EQ(reported, (std::vector<Reported>{{ShareResponseState::Begin, std::nullopt}, c.last}));
    // The chosen button's platform is logged as its number.
    EXPECT_EQ(CallLog::shared().callsOf("share.choose")[0].args, std::vector<std::string>{"platform=997"});
  }
}

TEST_F(ShareSheetTest, GivenItemsReplaceTheRegisteredOnes) {
  show({SharePlatform::QQ});
  auto sheet = driver.topPanel();
  ASSERT_NE(sheet, nullptr);
  // Two buttons, the given QQ plus cancel, so the registered SMS and WeChat are replaced rather
  // than added to.
  ASSERT_EQ(sheet->numberOfButtons(), 2);
  EXPECT_EQ(sheet->buttonTitleAtIndex(0), "QQ");
}

}  // namespace
