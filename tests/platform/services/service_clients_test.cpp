/*
 * Tests the service wrappers through the shared call log they write to. Each wrapper call appends
 * a named entry with text arguments, and the tests compare those entries in order. Secret
 * arguments appear only as masked text giving whether a value was set and its byte length. The
 * checks confirm this by searching every entry for the raw values. resetAll clears the log and the
 * backend, WeChat and share state before and after each test, so registrations and the shared
 * installation do not leak between tests. The last test checks the log under concurrent writers.
 */
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/services/analytics.h"
#include "platform/services/backend_service.h"
#include "platform/services/call_log.h"
#include "platform/services/card_payment.h"
#include "platform/services/share_sdk.h"
#include "platform/services/wechat_api.h"

namespace {

using services::Call;
using services::CallLog;
using services::SharePlatform;

class ServiceClientsTest : public ::testing::Test {
 protected:
  void SetUp() override { resetAll(); }
  void TearDown() override { resetAll(); }
  static void resetAll() {
    CallLog::shared().clear();
    services::BackendService::reset();
    services::WeChatApi::reset();
    services::ShareSdk::reset();
  }

  // Fails when any recorded name or argument holds one of the texts.
  static void expectLogFreeOf(const std::vector<std::string>& secrets) {
    for (const auto& call : CallLog::shared().calls()) {
      for (const auto& secret : secrets)
        EXPECT_THAT(call.text(), ::testing::Not(::testing::HasSubstr(secret)));
    }
  }

  static void registerShareSheet(const std::string& shareKey, const std::string& qqKey,
                                 const std::string& weChatSecret) {
    // The first callback connects the client library for QQ and WeChat, and the second gives their
    // configuration. Both run per listed platform, and the SMS entry matches neither test.
    services::ShareSdk::registerApp(
        shareKey, {SharePlatform::SMS, SharePlatform::WeChat, SharePlatform::QQ},
        [](SharePlatform platform, services::ShareConnector& connector) {
          if (platform == SharePlatform::QQ) connector.connectQQ();
          if (platform == SharePlatform::WeChat) connector.connectWeChat();
        },
        [&](SharePlatform platform, services::SharePlatformConfig& config) {
          if (platform == SharePlatform::QQ) config.setupQQ("qq-id", qqKey, services::ShareAuthType::Both);
          if (platform == SharePlatform::WeChat) config.setupWeChat("wx-share-id", weChatSecret);
        });
  }
};

TEST_F(ServiceClientsTest, LaunchCallsAreLoggedInOrderWithSecretsMasked) {
  // Secrets of distinct lengths, so each masked entry shows which one was passed.
  const std::string analyticsKey = "AK-1";
  const std::string cardKey = "CARD-22";
  const std::string clientKey = "CLIENT-333";
  const std::string shareKey = "SHARE-4444";
  const std::string qqKey = "QQKEY-55555";
  const std::string weChatSecret = "WXSECRET-666666";

  services::Analytics::setLogEnabled(true);
  services::Analytics::setAppVersion("1.0");
  services::Analytics::startWithAppKey(analyticsKey, 0, std::nullopt);
  services::Analytics::checkUpdate();
  services::Analytics::updateOnlineConfig();
  services::CardPayment::setDefaultPublishableKey(cardKey);
  services::BackendService::setApplicationId("backend-app", clientKey);
  EXPECT_TRUE(services::WeChatApi::registerApp("wx-app", "IOS_TLVO"));
  registerShareSheet(shareKey, qqKey, weChatSecret);

  // Mask lengths trace to the inputs: "AK-1" is 4, "CARD-22" is 7, "CLIENT-333" and "SHARE-4444"
  // are 10, "QQKEY-55555" is 11, "WXSECRET-666666" is 15. Each platform gets its connect entry,
  // then its setup entry, in registration order.
  const std::vector<Call> expected = {
      {"analytics.setLogEnabled", {"YES"}},
      {"analytics.setAppVersion", {"version=1.0"}},
      {"analytics.start", {"appKey=<set, 4 bytes>", "reportPolicy=0", "channelId=(null)"}},
      {"analytics.checkUpdate", {}},
      {"analytics.updateOnlineConfig", {}},
      {"cardPayment.setDefaultPublishableKey", {"key=<set, 7 bytes>"}},
      {"backend.setApplicationId", {"applicationId=backend-app", "clientKey=<set, 10 bytes>"}},
      {"wechat.registerApp", {"appId=wx-app", "description=IOS_TLVO"}},
      {"share.registerApp", {"appKey=<set, 10 bytes>", "platforms=19,997,998"}},
      // SMS (19) gets neither a client library nor a configuration.
      {"share.connectWeChat", {"platform=997"}},
      {"share.setupWeChat", {"platform=997", "appId=wx-share-id", "appSecret=<set, 15 bytes>"}},
      {"share.connectQQ", {"platform=998"}},
      {"share.setupQQ", {"platform=998", "appId=qq-id", "appKey=<set, 11 bytes>", "authType=both"}},
  };
  // The whole vector is compared, so an extra, missing or reordered call fails.
  EXPECT_EQ(CallLog::shared().calls(), expected);
  expectLogFreeOf({analyticsKey, cardKey, clientKey, shareKey, qqKey, weChatSecret});
  EXPECT_THAT(services::ShareSdk::activePlatforms(),
              ::testing::ElementsAre(SharePlatform::SMS, SharePlatform::WeChat, SharePlatform::QQ));
  // callsOf is not an exact-name match here: "share.setup" picks up both setupWeChat and setupQQ.
  EXPECT_EQ(CallLog::shared().callsOf("share.setup").size(), 2u);
}

TEST_F(ServiceClientsTest, MaskedKeepsOnlyWhetherSetAndLength) {
  EXPECT_EQ(services::masked(""), "<unset>");
  EXPECT_EQ(services::masked("k"), "<set, 1 bytes>");
  // The two characters take three UTF-8 bytes each, so the length counted is 6 bytes.
  EXPECT_EQ(services::masked("密钥"), "<set, 6 bytes>");
  services::CardPayment::setDefaultPublishableKey("");
  // An empty key is logged as unset rather than as a zero-length set value.
  EXPECT_EQ(CallLog::shared().calls().back().args, std::vector<std::string>{"key=<unset>"});
}

TEST_F(ServiceClientsTest, PageViewsPairUpByName) {
  for (int i = 0; i < 2; ++i) {
    // Two begin/end pairs, and the log keeps their interleaving.
    services::Analytics::beginLogPageView("BaseVC");
    services::Analytics::endLogPageView("BaseVC");
  }
  EXPECT_THAT(CallLog::shared().names(),
              ::testing::ElementsAre("analytics.beginLogPageView", "analytics.endLogPageView",
                                     "analytics.beginLogPageView", "analytics.endLogPageView"));
  EXPECT_EQ(CallLog::shared().calls().front().args, std::vector<std::string>{"page=BaseVC"});
}

TEST_F(ServiceClientsTest, InstallationIsSharedAndSavedWithTokenMasked) {
  const std::string token(64, 'A');
  auto installation = services::BackendService::currentInstallation();
  // Repeated calls return the same shared installation.
  EXPECT_EQ(services::BackendService::currentInstallation(), installation);
  installation->setDeviceToken(token);
  installation->setObject(42, "custom_id");
  installation->setObject("ios", "deviceType");
  // Each save logs every current field: the masked device token first, then the custom values as
  // text.
  installation->saveInBackground();
  // The refused-registration token text is saved the same way.
  installation->setDeviceToken("121212121212121212");
  // Only the token changed, so the second entry differs just in its masked length, 18.
  installation->saveInBackground();

  const std::vector<Call> expected = {
      {"backend.installation.saveInBackground",
       {"deviceToken=<set, 64 bytes>", "custom_id=42", "deviceType=ios"}},
      {"backend.installation.saveInBackground",
       {"deviceToken=<set, 18 bytes>", "custom_id=42", "deviceType=ios"}},
  };
  EXPECT_EQ(CallLog::shared().calls(), expected);
  expectLogFreeOf({token, "121212121212121212"});
  EXPECT_EQ(installation->object("custom_id"), 42);

  // After reset, the next call builds a new installation.
  services::BackendService::reset();
  EXPECT_NE(services::BackendService::currentInstallation(), installation);
}

TEST_F(ServiceClientsTest, WeChatHandlesOnlyUrlsOfItsRegisteredAppId) {
  // With no app registered, even a matching URL is not handled.
  EXPECT_FALSE(services::WeChatApi::handleOpenURL("wx-app://pay/?returnKey=&ret=0"));  // not registered yet
  services::WeChatApi::registerApp("wx-app", "IOS_TLVO");
  EXPECT_EQ(services::WeChatApi::registeredAppId(), "wx-app");
  // The scheme must equal the registered id. "wx-app-other" starts with it but is refused, and the
  // empty URL is refused too.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"wx-app://pay/?returnKey=&ret=0", true},
      {"AppTLVO://safepay/?result=1", false},
      {"wx-app-other://pay/", false},
      {"", false},
  };
  for (const auto& [url, handled] : cases) EXPECT_EQ(services::WeChatApi::handleOpenURL(url), handled) << url;
  // The last call was for the empty URL, logged as an empty url and NO.
  EXPECT_EQ(CallLog::shared().callsOf("wechat.handleOpenURL").back().args,
            (std::vector<std::string>{"url=", "handled=NO"}));
}

TEST_F(ServiceClientsTest, ShareRegistrationWithoutCallbacksRecordsOnlyTheRegistration) {
  // Null callbacks add no connect or setup entries.
  services::ShareSdk::registerApp("k", {SharePlatform::QQ}, nullptr, nullptr);
  EXPECT_THAT(CallLog::shared().names(), ::testing::ElementsAre("share.registerApp"));
}

TEST_F(ServiceClientsTest, ConcurrentCallersLoseNothingAndKeepTheirOwnOrder) {
  constexpr int kThreads = 4;
  constexpr int kCalls = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Each thread names its calls by its index and numbers them 0 to 499.
      for (int i = 0; i < kCalls; ++i) CallLog::shared().record("t" + std::to_string(t), {std::to_string(i)});
    });
  }
  for (auto& thread : threads) thread.join();

  const auto calls = CallLog::shared().calls();
  // 4 * 500 = 2000 entries, so no call was lost.
  ASSERT_EQ(calls.size(), size_t{kThreads * kCalls});
  std::vector<int> next(kThreads, 0);
  for (const auto& call : calls) {
    // The name "t2" gives index 2. Each thread's numbers must appear in rising order, while
    // threads may interleave.
    const int t = std::stoi(call.name.substr(1));
    ASSERT_EQ(call.args.at(0), std::to_string(next[t]++)) << call;
  }
}

}  // namespace
