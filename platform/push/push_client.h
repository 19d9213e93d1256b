#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/foundation/value.h"

namespace push {

// Settings (defaults registered by PushClient::registerDefaults()):
//   "push.gateway_url"   ""  the push gateway's base URL ("http://host:port/"); empty: no push
//   "push.poll_seconds"  25  how long the gateway may hold one poll open
extern const char* const kGatewayUrlSetting;
extern const char* const kPollSecondsSetting;

// The device's connection to the push gateway. A worker thread long-polls
// GET <gateway>push/poll?device_token=<token>&wait=<seconds>; the gateway answers
// {"payloads": [...]} with the remote notifications addressed to that token (possibly none).
// Each payload is posted to the main run loop and handed there to
// ui::Application::shared().receiveRemoteNotification(). After a failed poll the client waits
// a second and polls again.
class PushClient {
 public:
  static void registerDefaults();

  // deviceToken in the text form the app registers (DeviceToken::text()).
  explicit PushClient(std::string deviceToken);
  ~PushClient();
  PushClient(const PushClient&) = delete;
  PushClient& operator=(const PushClient&) = delete;

  // Starts polling the gateway of the settings; false (and nothing started) when none is set.
  bool start();
  // Ends the worker; waits for the poll in progress to return (at most the poll time).
  void stop();
  bool isRunning() const { return worker_.joinable(); }
  // Payloads received so far (any thread).
  size_t receivedCount() const { return received_.load(); }

 private:
  void run(std::string pollUrl, double pollSeconds);
  void pause(double seconds);

  std::string deviceToken_;
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::atomic<size_t> received_ = 0;
};

}  // namespace push
