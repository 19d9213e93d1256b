#include "sandbox/push_gateway.h"

#include <algorithm>
#include <chrono>

#include "sandbox/digest.h"
#include "sandbox/store.h"
#include "sandbox/text_settings.h"

namespace sandbox {

using foundation::Value;

PushGateway::Credentials PushGateway::Credentials::fromSettings() {
  Credentials c;
  readTextSettings({{"sandbox.backend.application_id", &c.applicationId},
                    {"sandbox.backend.client_key", &c.clientKey, true}});
  return c;
}

PushGateway::PushGateway(std::shared_ptr<Store> store, Credentials credentials, double pollingGraceSeconds)
    : store_(std::move(store)), credentials_(std::move(credentials)), pollingGrace_(pollingGraceSeconds) {
  if (!store_) return;
  for (const auto& [customerId, deviceToken] : store_->installations())
    tokens_[customerId].insert(deviceToken);
}

bool PushGateway::registerInstallation(long long customerId, const std::string& deviceToken) {
  if (customerId == 0 || deviceToken.empty()) return false;
  std::lock_guard lock(mutex_);
  if (store_) store_->putInstallation(customerId, deviceToken);
  for (auto& [id, tokens] : tokens_) tokens.erase(deviceToken);
  tokens_[customerId].insert(deviceToken);
  return true;
}

std::set<std::string> PushGateway::deviceTokens(long long customerId) const {
  std::lock_guard lock(mutex_);
  auto found = tokens_.find(customerId);
  return found == tokens_.end() ? std::set<std::string>() : found->second;
}

void PushGateway::send(long long customerId, const Value& payload) {
  {
    std::lock_guard lock(mutex_);
    auto found = tokens_.find(customerId);
    if (found == tokens_.end()) return;
    for (const auto& token : found->second) queues_[token].push_back(payload);
  }
  arrived_.notify_all();
}

std::vector<Value> PushGateway::poll(const std::string& deviceToken, double waitSeconds, bool* turnedAway) {
  waitSeconds = std::clamp(waitSeconds, 0.0, kMaxWaitSeconds);
  std::unique_lock lock(mutex_);
  Polling& polling = polling_[deviceToken];
  polling.handedOut = false;  // the device is back: what it took last has arrived
  // Past the bounds a poll does not wait.
  const bool mayWait = polling.waiting < kMaxPollsPerDevice && pollsWaiting_ < kMaxPolls;
  if (turnedAway) *turnedAway = waitSeconds > 0 && !mayWait;
  if (waitSeconds > 0 && mayWait) {
    ++polling.waiting;
    ++pollsWaiting_;
    arrived_.wait_for(lock, std::chrono::duration<double>(waitSeconds), [&] {
      if (shutdown_) return true;
      auto queue = queues_.find(deviceToken);
      return queue != queues_.end() && !queue->second.empty();
    });
    --polling.waiting;
    --pollsWaiting_;
  }
  polling.lastEnded = std::chrono::steady_clock::now();
  std::vector<Value> payloads;
  auto queue = queues_.find(deviceToken);
  if (shutdown_ || queue == queues_.end()) return payloads;
  payloads.assign(queue->second.begin(), queue->second.end());
  queues_.erase(queue);
  polling.handedOut = true;
  return payloads;
}

bool PushGateway::deliveryPending(const std::string& deviceToken) const {
  std::lock_guard lock(mutex_);
  auto polling = polling_.find(deviceToken);
  if (polling == polling_.end()) return false;
  auto queue = queues_.find(deviceToken);
  bool onItsWay = polling->second.handedOut || (queue != queues_.end() && !queue->second.empty());
  bool devicePolls =
      polling->second.waiting > 0 || std::chrono::steady_clock::now() - polling->second.lastEnded <
                                         std::chrono::duration<double>(pollingGrace_);
  return onItsWay && devicePolls;
}

int PushGateway::pollsWaiting() const {
  std::lock_guard lock(mutex_);
  return pollsWaiting_;
}

void PushGateway::shutdown() {
  {
    std::lock_guard lock(mutex_);
    shutdown_ = true;
  }
  arrived_.notify_all();
}

void PushGateway::open() {
  std::lock_guard lock(mutex_);
  shutdown_ = false;
}

std::pair<int, std::string> PushGateway::handleInstallation(const std::string& body,
                                                            const std::string& applicationId,
                                                            const std::string& clientKey) {
  // As the backend service: only its application's clients install.
  if (credentials_.clientKey.empty() || applicationId != credentials_.applicationId ||
      !sameSecret(clientKey, credentials_.clientKey))
    return {401, Value{{"success", 0}, {"error", "unauthorized"}}.dump()};
  Value installation = foundation::parseJson(body);
  const Value& token = foundation::valueAt(installation, "deviceToken");
  long long customerId = foundation::integerOf(foundation::valueAt(installation, "custom_id"));
  if (!token.is_string() || !registerInstallation(customerId, token.get<std::string>()))
    return {200, Value{{"success", 0}, {"error", "deviceToken and custom_id are required"}}.dump()};
  return {200, Value{{"success", 1}}.dump()};
}

std::pair<int, std::string> PushGateway::handlePoll(const std::string& deviceToken, const std::string& wait) {
  bool turnedAway = false;
  std::vector<Value> payloads = poll(deviceToken, foundation::leadingNumber(wait), &turnedAway);
  const int status = turnedAway && payloads.empty() ? 503 : 200;
  return {status, Value{{"payloads", std::move(payloads)}}.dump()};
}

}  // namespace sandbox
