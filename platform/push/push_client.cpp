/*
 * Long-polls the push gateway from one worker thread and hands the payloads to the application on
 * the main run loop. start reads the settings, subscribes to reachability and launches run(). run
 * waits while the device is offline, polls, and delivers under mutex_, which guards the flags and
 * held_. networkChanged, called on the main loop, posts the held payloads when the network returns
 * and marks a catch-up poll with wait 0. That poll counts as outside work of the main run loop
 * until its payloads are posted. stop sets stopping_, wakes and joins the worker, and ends any
 * outside work still open.
 */
#include "platform/push/push_client.h"

#include <chrono>

#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/net/http_client.h"
#include "platform/net/reachability.h"
#include "platform/ui/application.h"

namespace push {

const char* const kGatewayUrlSetting = "push.gateway_url";
const char* const kPollSecondsSetting = "push.poll_seconds";

namespace {

constexpr double kRetrySeconds = 1.0;
// Time allowed beyond the gateway's hold for the reply to arrive.
constexpr double kReplyMarginSeconds = 10.0;

}  // namespace

void PushClient::registerDefaults() {
  auto& settings = foundation::Settings::shared();
  settings.registerDefault(kGatewayUrlSetting, "");
  settings.registerDefault(kPollSecondsSetting, 25);
}

PushClient::PushClient(std::string deviceToken) : deviceToken_(std::move(deviceToken)) {}

PushClient::~PushClient() {
  stop();
}

bool PushClient::start() {
  if (isRunning()) return true;
  registerDefaults();
  auto& settings = foundation::Settings::shared();
  std::string gateway = settings.text(kGatewayUrlSetting);
  if (gateway.empty()) return false;
  if (gateway.back() != '/') gateway += '/';
  double pollSeconds = settings.number(kPollSecondsSetting, 25);
  // A negative hold is clamped to 0, which makes every poll answer at once.
  if (pollSeconds < 0) pollSeconds = 0;
  {
    std::lock_guard lock(mutex_);
    // Cleared so that a client stopped earlier can start again.
    stopping_ = false;
  }
  // The observer is added before the worker starts, so a switch during the first poll is heard.
  observer_ = net::Reachability::shared().addObserver(
      [this](net::Reachability::Status status) { networkChanged(status); });
  worker_ = std::thread([this, url = gateway + "push/poll", pollSeconds] { run(url, pollSeconds); });
  return true;
}

void PushClient::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  if (observer_) net::Reachability::shared().removeObserver(observer_);
  observer_ = 0;
  std::lock_guard lock(mutex_);
  // Balances the beginOutsideWork of a catch-up that no poll has consumed; without this, the main
  // loop would keep counting outside work after the client is gone.
  if (catchingUp_) foundation::RunLoop::main().endOutsideWork();
  catchingUp_ = false;
}

void PushClient::networkChanged(net::Reachability::Status status) {
  std::lock_guard lock(mutex_);
  // Going offline only sets a flag; polling stops through run()'s wait on isDeviceOnline, not
  // here.
  if (status == net::Reachability::Status::notReachable) {
    wentOffline_ = true;
    return;
  }
  // A reachable status with no earlier offline, or with the device still off, changes nothing.
  if (stopping_ || !wentOffline_ || !net::Reachability::shared().isDeviceOnline()) return;
  wentOffline_ = false;
  for (const auto& payload : held_) post(payload);
  held_.clear();
  // When a poll is already under way, no catch-up is marked and the next poll is an ordinary
  // waiting one.
  if (!polling_ && !catchingUp_) {
    catchingUp_ = true;
    foundation::RunLoop::main().beginOutsideWork();
  }
  // Wakes run() from its wait for the device to come online.
  wake_.notify_all();
}

void PushClient::deliver(const foundation::Value& payloads) {
  const bool online = net::Reachability::shared().isDeviceOnline();
  for (const auto& payload : payloads) {
    // Counted whether the payload is posted now or held.
    ++received_;
    if (online)
      post(payload);
    else
      held_.push_back(payload);
  }
}

void PushClient::post(const foundation::Value& payload) {
  foundation::RunLoop::main().post(
      [payload] { ui::Application::shared().receiveRemoteNotification(payload); });
}

void PushClient::pause(double seconds) {
  std::unique_lock lock(mutex_);
  // Returns early when stop() sets stopping_ and notifies.
  wake_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
}

void PushClient::run(std::string pollUrl, double pollSeconds) {
  for (;;) {
    bool catchUp = false;
    {
      std::unique_lock lock(mutex_);
      // Blocks while the device is offline; networkChanged and stop both notify wake_.
      wake_.wait(lock, [this] { return stopping_ || net::Reachability::shared().isDeviceOnline(); });
      if (stopping_) return;
      polling_ = true;
      catchUp = catchingUp_;
    }
    auto request = net::HttpRequest::get(
        pollUrl, {{"device_token", deviceToken_}, {"wait", catchUp ? 0.0 : pollSeconds}});
    // The timeout covers the hold plus the margin: 25 seconds gives 35.
    request.timeoutSeconds = pollSeconds + kReplyMarginSeconds;
    net::HttpResponse response = net::HttpClient::shared().sendSynchronously(request);
    // Any reply without a payloads array, a non-200 included, counts as failed and leads to a
    // pause of kRetrySeconds before the next poll.
    foundation::Value reply = response.status == 200 ? response.json() : foundation::Value();
    const foundation::Value& payloads = foundation::valueAt(reply, "payloads");
    {
      std::lock_guard lock(mutex_);
      polling_ = false;
      // Delivered under the lock, so networkChanged cannot post held_ in between and reorder
      // payloads.
      if (payloads.is_array()) deliver(payloads);
      if (catchUp) {
        catchingUp_ = false;
        foundation::RunLoop::main().endOutsideWork();  // after the posts: a settle sees one or the other
      }
    }
    if (!payloads.is_array()) pause(kRetrySeconds);
  }
}

}  // namespace push
