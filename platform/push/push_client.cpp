#include "platform/push/push_client.h"

#include <chrono>

#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/net/http_client.h"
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
  if (pollSeconds < 0) pollSeconds = 0;
  {
    std::lock_guard lock(mutex_);
    stopping_ = false;
  }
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
}

void PushClient::pause(double seconds) {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
}

void PushClient::run(std::string pollUrl, double pollSeconds) {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    auto request = net::HttpRequest::get(pollUrl, {{"device_token", deviceToken_}, {"wait", pollSeconds}});
    request.timeoutSeconds = pollSeconds + kReplyMarginSeconds;
    net::HttpResponse response = net::HttpClient::shared().sendSynchronously(request);
    foundation::Value reply = response.status == 200 ? response.json() : foundation::Value();
    const foundation::Value& payloads = foundation::valueAt(reply, "payloads");
    if (!payloads.is_array()) {
      pause(kRetrySeconds);
      continue;
    }
    for (const auto& payload : payloads) {
      ++received_;
      foundation::RunLoop::main().post(
          [payload] { ui::Application::shared().receiveRemoteNotification(payload); });
    }
  }
}

}  // namespace push
