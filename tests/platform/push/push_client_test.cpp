// The device's side of push: a token that stays with the app home, and the long poll that hands
// the gateway's payloads to the application on the main loop.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"
#include "platform/net/reachability.h"
#include "platform/push/device_token.h"
#include "platform/push/push_client.h"
#include "platform/ui/application.h"
#include "support/http_test_server.h"
#include "support/temp_home.h"
#include "support/ui_test.h"

namespace {

using foundation::Value;

TEST(DeviceTokenTest, OneRandomTokenPerAppHomeKeptAcrossCalls) {
  std::string first, second;
  {
    testsupport::TempHome home;
    first = push::DeviceToken::bytes();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(push::DeviceToken::bytes(), first);
    EXPECT_EQ(push::DeviceToken::text(), push::DeviceToken::hex(first));
    EXPECT_EQ(push::DeviceToken::text().find_first_not_of("0123456789ABCDEF"), std::string::npos);

    std::ofstream(foundation::Paths::library() + "/push_device_token") << "not a token";
    second = push::DeviceToken::bytes();  // a damaged file gets a new token
    EXPECT_EQ(second.size(), 32u);
    EXPECT_NE(second, first);
    EXPECT_EQ(push::DeviceToken::bytes(), second);
  }
  testsupport::TempHome other;
  EXPECT_NE(push::DeviceToken::bytes(), second);
  EXPECT_EQ(push::DeviceToken::hex(std::string("\x01\xAB", 2)), "01AB");
}

class RecordingDelegate : public ui::ApplicationDelegate {
 public:
  void applicationDidReceiveRemoteNotification(ui::Application&, const Value& userInfo) override {
    received.push_back(userInfo);
  }
  std::vector<Value> received;
};

class PushClientTest : public testsupport::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    ui::Application::shared().setDelegate(delegate);
    server.http.Get("/push/poll", [this](const httplib::Request& request, httplib::Response& response) {
      std::unique_lock lock(mutex);
      polls.push_back(request.get_param_value("device_token") + " wait=" + request.get_param_value("wait"));
      if (holdNext) {  // this poll waits at the gateway until the test lets it answer
        holdNext = false;
        holding = true;
        answer.wait_for(lock, std::chrono::seconds(30), [this] { return !holding; });
      }
      if (failNext) {
        failNext = false;
        response.status = 500;
        return;
      }
      Value payloads = Value::array();
      if (request.get_param_value("device_token") == "AB01" && !queued.empty()) payloads.swap(queued);
      response.set_content(Value{{"payloads", payloads}}.dump(), "application/json");
    });
    server.start();
    foundation::Settings::shared().set(push::kGatewayUrlSetting,
                                       "http://127.0.0.1:" + std::to_string(server.port));
    foundation::Settings::shared().set(push::kPollSecondsSetting, 0);
  }
  void TearDown() override {
    letAnswer();
    client.stop();
    net::Reachability::shared().reset();
    server.stop();
    foundation::Settings::shared().remove(push::kGatewayUrlSetting);
    foundation::Settings::shared().remove(push::kPollSecondsSetting);
    UITest::TearDown();
  }

  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  testsupport::HttpTestServer server;
  std::mutex mutex;
  // Runs the loop until `done` holds: what it watches happens on other threads without a post.
  void settleUntil(std::function<bool()> done) {
    loop().setOutsideWorkCheck([done] { return !done(); });
    EXPECT_TRUE(loop().settle());
    loop().setOutsideWorkCheck(nullptr);
  }
  void letAnswer() {
    {
      std::lock_guard lock(mutex);
      holding = false;
    }
    answer.notify_all();
  }

  std::vector<std::string> polls;
  Value queued = Value::array();
  bool failNext = false;
  bool holdNext = false;
  bool holding = false;
  std::condition_variable answer;
  push::PushClient client{"AB01"};
};

TEST_F(PushClientTest, PayloadsForTheTokenReachTheApplicationOnTheMainLoop) {
  {
    std::lock_guard lock(mutex);
    failNext = true;  // the client polls again after a failure
    queued = Value::array({Value{{"n", 1}}, Value{{"n", 2}}});
  }
  ASSERT_TRUE(client.start());
  ASSERT_TRUE(loop().runUntil([&] { return delegate->received.size() == 2; }));
  EXPECT_EQ(delegate->received[0], (Value{{"n", 1}}));
  EXPECT_EQ(delegate->received[1], (Value{{"n", 2}}));
  client.stop();
  EXPECT_FALSE(client.isRunning());
  EXPECT_EQ(client.receivedCount(), 2u);
  std::lock_guard lock(mutex);
  ASSERT_GE(polls.size(), 2u);
  EXPECT_EQ(polls[0], "AB01 wait=0");
}

TEST_F(PushClientTest, OfflineTheClientHoldsWhatItGetsPollsNoMoreAndCatchesUpOnline) {
  foundation::Settings::shared().set(push::kPollSecondsSetting, 5);
  {
    std::lock_guard lock(mutex);
    holdNext = true;
  }
  ASSERT_TRUE(client.start());
  settleUntil([&] {
    std::lock_guard lock(mutex);
    return holding;
  });
  // The device goes offline while its poll waits; then the poll brings a payload.
  net::Reachability::shared().setDeviceOnline(false);
  loop().drain();
  {
    std::lock_guard lock(mutex);
    queued = Value::array({Value{{"n", 1}}});
  }
  letAnswer();
  settleUntil([&] { return client.receivedCount() == 1; });
  loop().drain();
  EXPECT_TRUE(delegate->received.empty()) << "held while offline";
  {
    std::lock_guard lock(mutex);
    queued = Value::array({Value{{"n", 2}}});  // the gateway keeps this one meanwhile
  }

  // Online: the held payload, then at once what the gateway kept, asked for by a poll that does
  // not wait, which a settle of the loop waits for.
  net::Reachability::shared().setDeviceOnline(true);
  ASSERT_TRUE(loop().settle());
  EXPECT_EQ(delegate->received, (std::vector<Value>{Value{{"n", 1}}, Value{{"n", 2}}}));
  std::lock_guard lock(mutex);
  ASSERT_GE(polls.size(), 2u);
  EXPECT_EQ(polls[0], "AB01 wait=5");
  EXPECT_EQ(polls[1], "AB01 wait=0") << "no poll while offline";
}

TEST_F(PushClientTest, NoGatewayNoClient) {
  foundation::Settings::shared().set(push::kGatewayUrlSetting, "");
  EXPECT_FALSE(client.start());
  EXPECT_FALSE(client.isRunning());
}

}  // namespace
