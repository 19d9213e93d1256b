/*
 * Drives the promotion list and promotion detail screens through the shared promotions fixture.
 * Each test pushes or presents a screen, runs the event loop until every request is answered and
 * the HUD is down, then inspects the rendered window, the table cells and the call log.
 * ActivityScreensTest adds openList, which pushes a fresh list on the main stack, and row, which
 * reads one rendered cell. ActivityShareTest also registers the share SDK and clears the settings
 * that script the share sheet's outcome. The tests call answerWith or answer before openList,
 * because the list shows its HUD as soon as it is pushed.
 */
#include "promotions/activity_view_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/share_list_model.h"
#include "platform/foundation/settings.h"
#include "platform/services/call_log.h"
#include "platform/services/share_sdk.h"
#include "platform/ui/alert.h"
#include "platform/ui/views.h"
#include "promotions/activity_cell.h"
#include "promotions/activity_detail_view_controller.h"
#include "src/promotions/promotions_fixture.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using tlvo::ActivityCell;
using tlvo::ActivityDetailViewController;
using tlvo::ActivityViewController;
using tlvo::ShareListModel;

class ActivityScreensTest : public testsupport::PromotionsScreenTest {
 protected:
  // Each call builds and pushes a new list screen, so a second call after a new answerWith loads
  // that new reply. Screens pushed earlier stay on the stack.
  std::shared_ptr<ActivityViewController> openList() {
    auto list = std::make_shared<ActivityViewController>();
    push(list);
    return list;
  }
  // Asks the table for the cell at section 0, row index and casts it to ActivityCell. The result
  // is null if there is no such row or the cell is of another type.
  std::shared_ptr<ActivityCell> row(ActivityViewController& list, int index) {
    return std::dynamic_pointer_cast<ActivityCell>(
        list.activityListTableView->cellForRowAtIndexPath({0, index}));
  }
};

// Uses the sandbox's three promotions. While loading, the navigation bar is hidden and the HUD
// text renders. Once loaded, the table has no background view, has a footer view, shows each
// promotion's title, and gives row 1's image view that promotion's img URL with no placeholder
// name.
TEST_F(ActivityScreensTest, ListShowsEveryPromotionWithTitleAndImage) {
  auto list = openList();
  EXPECT_TRUE(delegate->mainNavigationController->isNavigationBarHidden());
  EXPECT_TRUE(hudShowing());
  EXPECT_THAT(ui::renderWindow(), HasSubstr("加载中..."));
  ASSERT_TRUE(waitForHudDown());
  ASSERT_EQ(list->activityListTableView->numberOfRowsInSection(0), 3);
  EXPECT_EQ(list->activityListTableView->backgroundView(), nullptr);
  EXPECT_NE(list->activityListTableView->tableFooterView(), nullptr);
  EXPECT_EQ(row(*list, 0)->shareTitle->text(), "新用户首单立减");
  EXPECT_EQ(row(*list, 2)->shareTitle->text(), "邀请好友得打车券");
  const std::string img = list->activityListArr[1]->img.get<std::string>();
  EXPECT_THAT(img, testing::EndsWith("promotion/image/2.png"));
  // The image URL reaches the cell only after the loop has run, so the test waits for it instead
  // of checking at once.
  ASSERT_TRUE(loop().runUntil([&] { return row(*list, 1)->shareImage->imageURL() == img; }));
  EXPECT_EQ(row(*list, 1)->shareImage->imageName(), "") << "no placeholder";
}

TEST_F(ActivityScreensTest, EmptyListShowsItsMessageAndARowWithoutImageShowsItsTitle) {
  // The scripted server answers every request with an empty promotions array, so the table has no
  // rows and the empty-list message renders.
  answerWith(R"({"success":1,"error_code":0,"data":{"promotions":[]}})");
  auto list = openList();
  ASSERT_TRUE(waitForHudDown());
  EXPECT_EQ(list->activityListTableView->numberOfRowsInSection(0), 0);
  EXPECT_TRUE(shows("精彩活动即将上线"));

  // A promotion with a url but no img field still gets a row with its title. Its image view gets
  // neither a URL nor a placeholder name.
  answerWith(
      R"({"success":1,"error_code":0,"data":{"promotions":[{"title":"无图活动","url":"http://x/"}]}})");
  auto second = openList();
  ASSERT_TRUE(waitForHudDown());
  ASSERT_EQ(second->activityListTableView->numberOfRowsInSection(0), 1);
  EXPECT_EQ(row(*second, 0)->shareTitle->text(), "无图活动");
  EXPECT_EQ(row(*second, 0)->shareImage->imageURL(), "");
  EXPECT_EQ(row(*second, 0)->shareImage->imageName(), "");
  // The second list now sits on top of the first, empty one, so the empty-list message no longer
  // renders.
  EXPECT_FALSE(shows("精彩活动即将上线"));
}

// Every way the list request can end takes the HUD down; only a reported failure says so.
TEST_F(ActivityScreensTest, EveryFailureTakesTheHudDown) {
  // A reply with success 0 makes the screen show its own toast and no overlay. No reply at all
  // shows no toast but one overlay from AFNHelper's failure hook, which the fixture collects in
  // overlays after answer has cleared them.
  const ReplyCase cases[] = {
      {"reported failure", R"({"success":0,"error_code":4003,"data":{}})", true, {}},
      {"no reply", nullptr, false, {"数据请求失败"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer(c);
    auto list = openList();
    ASSERT_TRUE(waitForHudDown());
    // drain lets callbacks queued after the HUD came down run before the toast and the overlays
    // are checked.
    loop().drain();
    EXPECT_EQ(shows("Toast \"请求列表失败\""), c.toast);
    EXPECT_EQ(overlays, c.overlays);
    EXPECT_TRUE(shows("精彩活动即将上线")) << "the list stays empty";
    EXPECT_FALSE(shows("登陆失效")) << "a failure like any other";
    // Virtual time moves 2.1 seconds on; the toast must be gone by then.
    advance(2.1);
    EXPECT_FALSE(shows("Toast"));
  }
}

// Selecting row 1 deselects it and presents the detail from the main navigation controller. The
// detail holds the same model object as list entry 1 and requests exactly that promotion's url.
// backBtn dismisses the detail and backHomeBtn pops the list back to home.
TEST_F(ActivityScreensTest, RowOpensItsPromotionAndBackReturns) {
  auto list = openList();
  ASSERT_TRUE(waitForHudDown());
  driver.selectRow("activityListTableView", {0, 1});
  EXPECT_FALSE(list->activityListTableView->indexPathForSelectedRow()) << "deselected";
  auto detail = driver.visibleScreenAs<ActivityDetailViewController>();
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->promotions, list->activityListArr[1]);
  EXPECT_EQ(detail->presentingViewController(), delegate->mainNavigationController);
  EXPECT_EQ(detail->shareWeb->requestedURLs(),
            std::vector<std::string>{list->activityListArr[1]->url.get<std::string>()});
  // The detail's page load keeps the HUD up, so the test waits for it before going back.
  ASSERT_TRUE(waitForHudDown());

  driver.tap("backBtn");
  EXPECT_EQ(driver.visibleScreen(), list);
  // Once the test drops its own pointer, the weak pointer expiring shows that nothing else keeps
  // the dismissed detail alive.
  std::weak_ptr<ActivityDetailViewController> gone = detail;
  detail.reset();
  EXPECT_TRUE(gone.expired());

  driver.tap("backHomeBtn");
  EXPECT_EQ(driver.visibleScreen(), home);
}

// The page of a promotion: the HUD stays until it has loaded or failed; an address that is not a web
// page is not loaded at all (no call is offered for "tel:") and counts as failed.
TEST_F(ActivityScreensTest, PageWithTheHudUntilItEnds) {
  // A server that is started and stopped at once gives an address where nothing answers, for the
  // no-reply case.
  testsupport::HttpTestServer gone;
  gone.start();
  gone.stop();
  struct Case {
    const char* name;
    std::string url;
    std::vector<std::string> requested;
    bool fails;
  };
  const std::string page = server->baseUrl() + "promotion/page/2";
  // Only web addresses are requested. The tel: number and the empty address reach neither the web
  // view nor the call log, and both leave didFail false. didFail is true only for the page whose
  // server does not answer.
  const Case cases[] = {
      {"the sandbox's page", page, {page}, false},
      {"no reply", gone.baseUrl() + "promotion/page/2", {gone.baseUrl() + "promotion/page/2"}, true},
      {"a telephone number", "tel:10086", {}, false},
      {"no address", "", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The call log is shared, so it is cleared before each case and only this case's calls are
    // checked.
    services::CallLog::shared().clear();
    auto detail =
        ActivityDetailViewController::initWithPromotions(ShareListModel::initWithAttribute({{"url", c.url}}));
    home->presentViewController(detail, true);
    ASSERT_TRUE(waitForHudDown());
    EXPECT_EQ(detail->shareWeb->requestedURLs(), c.requested);
    EXPECT_EQ(detail->shareWeb->didFail(), c.fails);
    EXPECT_TRUE(services::CallLog::shared().calls().empty()) << "nothing dialled or opened";
    // backBtn dismisses the detail so the next case presents from home again.
    driver.tap("backBtn");
  }
  // After all four cases, no HUD is left in the rendered window.
  EXPECT_THAT(ui::renderWindow(), Not(HasSubstr("HUD")));
}

class ActivityShareTest : public ActivityScreensTest {
 protected:
  void SetUp() override {
    ActivityScreensTest::SetUp();
    // Registers SMS, WeChat and QQ before each test, with both trailing arguments null.
    services::ShareSdk::registerApp(
        "key", {services::SharePlatform::SMS, services::SharePlatform::WeChat, services::SharePlatform::QQ},
        nullptr, nullptr);
  }
  void TearDown() override {
    // Removes the outcome and error settings that EachOutcomeOfTheSheet sets, so they do not reach
    // other tests.
    for (const char* key : {services::kShareOutcomeSetting, services::kShareErrorSetting})
      foundation::Settings::shared().remove(key);
    ActivityScreensTest::TearDown();
  }
  // The promotion's page is the sandbox's; the page has loaded when this returns.
  std::shared_ptr<ActivityDetailViewController> present(foundation::Value fields) {
    // The url is overwritten whatever the caller passed, so every detail loads the sandbox page
    // and waitForHudDown can settle.
    fields["url"] = server->baseUrl() + "promotion/page/1";
    auto detail = ActivityDetailViewController::initWithPromotions(ShareListModel::initWithAttribute(fields));
    home->presentViewController(detail, true);
    EXPECT_TRUE(waitForHudDown());
    return detail;
  }
};

// Tapping share shows one action sheet through the SDK, called exactly once. Its arguments are the
// platform list, type auto, share_title as text, share_img as images, share_url as url and title
// as title. The argument strings are compared verbatim and in order.
TEST_F(ActivityShareTest, ShareOffersTheSheetWithThePromotionsShareContent) {
  present({{"title", "搬家季货车八折"},
           {"share_title", "塔卢沃搬家季，货车八折"},
           {"share_img", "http://h/i.png"},
           {"share_url", "http://h/p"}});
  driver.tap("shareBtn");
  auto sheet = driver.topPanel();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->kind(), "ActionSheet");
  auto shown = services::CallLog::shared().callsOf("share.showShareActionSheet");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].args,
            (std::vector<std::string>{"platforms=19,997,998", "type=auto", "text=塔卢沃搬家季，货车八折",
                                      "images=http://h/i.png", "url=http://h/p", "title=搬家季货车八折"}));
}

// Without share_img the share button does nothing: no panel appears and the SDK is not called.
TEST_F(ActivityShareTest, WithoutShareImageNothingHappens) {
  present({{"title", "t"}, {"share_url", "http://h/p"}});
  driver.tap("shareBtn");
  EXPECT_EQ(driver.topPanel(), nullptr);
  EXPECT_TRUE(services::CallLog::shared().callsOf("share.showShareActionSheet").empty());
}

// The outcome setting decides what the share SDK reports after a platform button is pressed, and
// the error setting gives the failure text. Success and failure each end in an alert that 确定
// closes. In the cancelled case the cancel button is pressed while the outcome is still success,
// and no panel is left. The detail stays the visible screen throughout.
TEST_F(ActivityShareTest, EachOutcomeOfTheSheet) {
  struct Case {
    const char* name;
    const char* outcome;
    const char* button;
    std::string alert;  // the rendered alert, or "" for none
  };
  const Case cases[] = {
      {"success", "success", "微信", "Alert \"\" \"分享成功\""},
      {"failure", "fail", "QQ", "Alert \"分享失败\" \"网络不给力\""},
      {"cancelled", "success", "取消", ""},
  };
  auto detail = present({{"title", "t"}, {"share_img", "http://h/i.png"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    foundation::Settings::shared().set(services::kShareOutcomeSetting, c.outcome);
    foundation::Settings::shared().set(services::kShareErrorSetting, "网络不给力");
    driver.tap("shareBtn");
    driver.pressAlertButton(c.button);
    // drain runs the SDK's queued result so any alert is up before the checks.
    loop().drain();
    if (c.alert.empty()) {
      EXPECT_EQ(driver.topPanel(), nullptr);
      continue;
    }
    EXPECT_THAT(ui::renderWindow(), HasSubstr(c.alert));
    auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver.topPanel());
    ASSERT_NE(alert, nullptr);
    // The alert has no delegate, so pressing its button only closes it.
    EXPECT_EQ(alert->delegate(), nullptr);
    driver.pressAlertButton("确定");
    EXPECT_EQ(driver.topPanel(), nullptr);
  }
  EXPECT_EQ(driver.visibleScreen(), detail);
}

}  // namespace
