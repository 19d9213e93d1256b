/*
 * Tests the promotion page helper on three questions: which values count as loadable web
 * addresses, how a share list model's fields become share content, and which share states raise an
 * alert. Models are built from attribute maps through ShareListModel::initWithAttribute, and each
 * table case runs under SCOPED_TRACE so a failure names its input.
 */
#include "promotions/activity_core.h"

#include <gtest/gtest.h>

#include "model/share_list_model.h"

namespace {

using foundation::Value;
using services::ShareResponseState;
using tlvo::ActivityCore;
using tlvo::ShareListModel;

TEST(ActivityCoreTest, OnlyWebAddressesAreLoaded) {
  struct Case {
    Value url;
    bool loads;
  };
  // Only http and https load, in any letter case; other schemes, relative paths, a blank inside,
  // the empty string, null and non-string values are all refused.
  const Case cases[] = {
      {"http://127.0.0.1:8080/promotion/page/1", true},
      {"HTTPS://example.com/a?b=1", true},
      {"tel:10086", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"promotion/page/1", false},
      {"http://example.com/a b", false},
      {"", false},
      {nullptr, false},
      {42, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.dump());
    EXPECT_EQ(ActivityCore::isWebPageAddress(c.url), c.loads);
  }
}

TEST(ActivityCoreTest, ShareCarriesTheShareFieldsOfThePromotion) {
  const auto promotion = ShareListModel::initWithAttribute({{"title", "搬家季货车八折"},
                                                            {"share_title", "塔卢沃搬家季，货车八折"},
                                                            {"share_img", "http://h/promotion/image/2.png"},
                                                            {"share_url", "http://h/promotion/page/2"},
                                                            {"url", "http://h/promotion/page/2"}});
  // share_title fills the text, share_img the single image, share_url the link and title the
  // title; url is not used.
  EXPECT_EQ(ActivityCore::shareContent(*promotion),
            (ActivityCore::ShareContent{"塔卢沃搬家季，货车八折",
                                        {"http://h/promotion/image/2.png"},
                                        "http://h/promotion/page/2",
                                        "搬家季货车八折"}));
}

TEST(ActivityCoreTest, ShareEdgeCases) {
  struct Case {
    const char* name;
    Value fields;
    bool shares;
    std::optional<std::string> url;
  };
  // Sharing needs a share image that is present and not null. The link is kept only when it parses
  // as a URL without blanks, whatever its scheme; otherwise the content is still shared without a
  // link.
  const Case cases[] = {
      {"no share image", {{"title", "t"}, {"share_url", "http://h/p"}}, false, std::nullopt},
      {"share image null", {{"share_img", nullptr}, {"share_url", "http://h/p"}}, false, std::nullopt},
      {"link that is no URL",
       {{"share_img", "http://h/i.png"}, {"share_url", "邀请好友"}},
       true,
       std::nullopt},
      {"link with a blank",
       {{"share_img", "http://h/i.png"}, {"share_url", "http://h/a b"}},
       true,
       std::nullopt},
      {"no link", {{"share_img", "http://h/i.png"}}, true, std::nullopt},
      {"other scheme is still a URL",
       {{"share_img", "i"}, {"share_url", "weixin://dl/x"}},
       true,
       "weixin://dl/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto content = ActivityCore::shareContent(*ShareListModel::initWithAttribute(c.fields));
    // ASSERT stops the case before the url check when the decision to share itself came out wrong.
    ASSERT_EQ(content.has_value(), c.shares);
    if (content) {
      EXPECT_EQ(content->url, c.url);
    }
  }
  // Missing share_title and title become empty strings rather than blocking the share.
  const auto bare = ActivityCore::shareContent(*ShareListModel::initWithAttribute({{"share_img", "i"}}));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->text, "");
  EXPECT_EQ(bare->title, "");
}

TEST(ActivityCoreTest, SuccessAndFailureAlertOtherStatesStaySilent) {
  using Alert = ActivityCore::StateAlert;
  struct Case {
    ShareResponseState state;
    std::optional<std::string> error;
    std::optional<Alert> alert;
  };
  // Only Success and Fail produce an alert, both with the same last string. Fail puts the given
  // error in the middle slot, and Success leaves the first slot empty. Begin and Cancel stay
  // silent.
  const Case cases[] = {
      {ShareResponseState::Begin, std::nullopt, std::nullopt},
      {ShareResponseState::Success, std::nullopt, Alert{"", "分享成功", "确定"}},
      {ShareResponseState::Fail, "网络不给力", Alert{"分享失败", "网络不给力", "确定"}},
      {ShareResponseState::Cancel, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    EXPECT_EQ(ActivityCore::alertForShareState(c.state, c.error), c.alert);
  }
}

}  // namespace
