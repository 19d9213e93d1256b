#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/net/reachability.h"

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
//
// While the device's network is off (net::Reachability::setDeviceOnline) the client polls no
// more, and holds what the poll under way when it went off brings; the gateway keeps the rest.
// When it is back, on the main run loop, the held payloads are posted and, unless a poll is
// under way, the client asks at once for what the gateway kept (a poll that does not wait),
// counted as outside work of the main run loop until its payloads are posted: nothing is lost,
// and a settle of the loop sees them arrive.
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
  // Payloads received so far, held ones included (any thread).
  size_t receivedCount() const { return received_.load(); }

 private:
  void run(std::string pollUrl, double pollSeconds);
  void pause(double seconds);
  // Hands the payloads to the application on the main loop, or holds them while the device is
  // offline. Under the lock.
  void deliver(const foundation::Value& payloads);
  void post(const foundation::Value& payload);
  // The reachability's news, on the main loop: the network went off, or came back.
  void networkChanged(net::Reachability::Status status);

  std::string deviceToken_;
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool polling_ = false;      // a poll is under way
  bool catchingUp_ = false;   // a poll that does not wait is due, counted as outside work
  bool wentOffline_ = false;  // the device's network went off since the client last heard it was on
  std::vector<foundation::Value> held_;
  net::Reachability::ObserverId observer_ = 0;
  std::atomic<size_t> received_ = 0;
};

}  // namespace push
