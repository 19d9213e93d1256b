/*
 * Plays the push service in memory. tokens_ maps customers to device tokens, queues_ holds
 * payloads per token, and waiting polls are kept as stored answers in waiting_, listed per token
 * in polling_. send(), startPoll(), endPoll() and shutdown() all end polls through takeQueued,
 * which runs under the mutex, hands a poll its token's whole queue and prunes idle state. The
 * collected answers are called only after the lock is let go, so an answer may call back into the
 * gateway. poll() puts a blocking wait over startPoll, and the HTTP helpers turn answers into a
 * status and a JSON body.
 */
#include "sandbox/push_gateway.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <optional>

#include "sandbox/digest.h"
#include "sandbox/store.h"
#include "sandbox/text_settings.h"

namespace sandbox {

using foundation::Value;

namespace {

// A poll's answer over HTTP: a poll turned away with nothing is told to come back later.
std::pair<int, std::string> httpReplyOf(std::vector<Value> payloads, bool turnedAway) {
  // Example: a poll past the bounds with nothing queued gets 503 and an empty list. The same poll
  // with a payload queued gets 200, since it delivers something either way.
  return {turnedAway && payloads.empty() ? 503 : 200, Value{{"payloads", std::move(payloads)}}.dump()};
}

}  // namespace

PushGateway::Credentials PushGateway::Credentials::fromSettings() {
  Credentials c;
  readTextSettings({{"sandbox.backend.application_id", &c.applicationId},
                    {"sandbox.backend.client_key", &c.clientKey, true}});
  return c;
}

PushGateway::PushGateway(std::shared_ptr<Store> store, Credentials credentials, double pollingGraceSeconds)
    : store_(std::move(store)), credentials_(std::move(credentials)), pollingGrace_(pollingGraceSeconds) {
  // Without a store the gateway starts with no installations. The loop runs unlocked, as no other
  // thread can reach the object yet.
  if (!store_) return;
  for (const auto& [customerId, deviceToken] : store_->installations())
    tokens_[customerId].insert(deviceToken);
}

// A refused installation never reaches the store. The store write comes first, so if it throws,
// the map is unchanged. The token is taken from every customer before it is added, so a device
// belongs to one customer at a time.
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

// Each of the customer's tokens gets its own copy of the payload, even with no poll waiting. Only
// the oldest waiting poll per token is ended, taking the whole queue.
void PushGateway::send(long long customerId, const Value& payload) {
  std::vector<Due> due;
  {
    std::lock_guard lock(mutex_);
    auto found = tokens_.find(customerId);
    if (found == tokens_.end()) return;
    for (const auto& token : found->second) {
      queues_[token].push_back(payload);
      // The token's oldest waiting poll takes what is queued; the others wait on.
      auto polling = polling_.find(token);
      if (polling != polling_.end() && !polling->second.waiting.empty())
        due.push_back(takeQueued(waiting_.find(polling->second.waiting.front())));
    }
  }
  give(due);
}

// Scans every customer; it takes no lock, so callers must hold the mutex.
bool PushGateway::installed(const std::string& deviceToken) const {
  for (const auto& [id, tokens] : tokens_)
    if (tokens.count(deviceToken)) return true;
  return false;
}

// Removes the poll from waiting_ and from its token's list, and stamps lastEnded for
// deliveryPending's grace. After shutdown the queue stays and the answer gets nothing.
PushGateway::Due PushGateway::takeQueued(std::map<long long, Waiting>::iterator waiting) {
  Due due{std::move(waiting->second.answer), {}};
  // Moved out before the entry is erased, since waiting points into waiting_.
  const std::string token = std::move(waiting->second.token);
  Polling& polling = polling_[token];
  std::erase(polling.waiting, waiting->first);
  waiting_.erase(waiting);
  polling.lastEnded = std::chrono::steady_clock::now();
  auto queue = queues_.find(token);
  if (!shutdown_ && queue != queues_.end()) {
    due.second.assign(queue->second.begin(), queue->second.end());
    queues_.erase(queue);
    // deliveryPending counts these payloads as on their way until the device polls again.
    polling.handedOut = true;
  }
  forgetIfIdle(token);
  return due;
}

// A token keeps its polling entry while a poll waits, payloads are queued or it is installed;
// otherwise lastEnded and handedOut go with it.
void PushGateway::forgetIfIdle(const std::string& deviceToken) {
  auto polling = polling_.find(deviceToken);
  if (polling == polling_.end() || !polling->second.waiting.empty() || queues_.count(deviceToken) ||
      installed(deviceToken))
    return;
  polling_.erase(polling);
}

// Every answer here gets turnedAway false; give takes no lock and must run after the lock is
// released.
void PushGateway::give(std::vector<Due>& due) {
  for (auto& [answer, payloads] : due) answer(std::move(payloads), false);
}

double PushGateway::waitOf(const std::string& wait) {
  // Example: a value of 90 gives 60, and a negative one gives 0.
  return std::clamp(foundation::leadingNumber(wait), 0.0, kMaxWaitSeconds);
}

// Each poll is registered before the decision, so one answered at once goes through takeQueued
// like any other. Example: with two polls already waiting on the token and a wait of 30, mayWait
// is false, turnedAway is true, and the new poll is answered at once.
long long PushGateway::startPoll(const std::string& deviceToken, double waitSeconds, Answer answer) {
  waitSeconds = std::clamp(waitSeconds, 0.0, kMaxWaitSeconds);
  std::vector<Due> due;
  bool turnedAway = false;
  {
    std::lock_guard lock(mutex_);
    Polling& polling = polling_[deviceToken];
    polling.handedOut = false;  // the device is back: what it took last has arrived
    // Past the bounds a poll does not wait.
    const bool mayWait = static_cast<int>(polling.waiting.size()) < kMaxPollsPerDevice &&
                         static_cast<int>(waiting_.size()) < kMaxPolls;
    // A poll that asks for no wait is never counted as turned away.
    turnedAway = waitSeconds > 0 && !mayWait;
    auto queue = queues_.find(deviceToken);
    const bool queued = queue != queues_.end() && !queue->second.empty();
    const long long id = ++lastPollId_;
    auto waiting = waiting_.emplace(id, Waiting{deviceToken, std::move(answer)}).first;
    polling.waiting.push_back(id);
    // Only here does a poll stay waiting. Ids start at 1, so a return of 0 means it was answered.
    if (waitSeconds > 0 && mayWait && !queued && !shutdown_) return id;
    due.push_back(takeQueued(waiting));
  }
  // Called on the calling thread, outside the lock, before startPoll returns.
  due.front().first(std::move(due.front().second), turnedAway);
  return 0;
}

void PushGateway::endPoll(long long pollId) {
  std::vector<Due> due;
  {
    std::lock_guard lock(mutex_);
    auto waiting = waiting_.find(pollId);
    // An id already answered, or 0, finds nothing, so a timeout racing with send() answers the
    // poll once.
    if (waiting == waiting_.end()) return;
    due.push_back(takeQueued(waiting));
  }
  give(due);
}

std::vector<Value> PushGateway::poll(const std::string& deviceToken, double waitSeconds, bool* turnedAway) {
  waitSeconds = std::clamp(waitSeconds, 0.0, kMaxWaitSeconds);
  std::mutex mutex;
  std::condition_variable answered;
  std::optional<std::vector<Value>> payloads;
  bool away = false;
  // The answer may run inside startPoll, before wait_for starts, so it sets payloads under the
  // local mutex for the predicate to see.
  const long long id = startPoll(deviceToken, waitSeconds, [&](std::vector<Value> taken, bool pastBounds) {
    std::lock_guard lock(mutex);
    payloads = std::move(taken);
    away = pastBounds;
    answered.notify_all();
  });
  std::unique_lock lock(mutex);
  if (!answered.wait_for(lock, std::chrono::duration<double>(waitSeconds),
                         [&] { return payloads.has_value(); })) {
    // The local lock is released because the answer takes it. The second wait covers an answer
    // given elsewhere between the timeout and endPoll, so the locals outlive the callback.
    lock.unlock();
    endPoll(id);
    lock.lock();
    answered.wait(lock, [&] { return payloads.has_value(); });
  }
  if (turnedAway) *turnedAway = away;
  return std::move(*payloads);
}

// Both conditions must hold. Example: payloads handed to a poll stay pending for 2 s after that
// poll ended, then stop being pending if the device has not polled again. A token queued but never
// polled has no entry and is not pending.
bool PushGateway::deliveryPending(const std::string& deviceToken) const {
  std::lock_guard lock(mutex_);
  auto polling = polling_.find(deviceToken);
  if (polling == polling_.end()) return false;
  auto queue = queues_.find(deviceToken);
  bool onItsWay = polling->second.handedOut || (queue != queues_.end() && !queue->second.empty());
  bool devicePolls =
      !polling->second.waiting.empty() || std::chrono::steady_clock::now() - polling->second.lastEnded <
                                              std::chrono::duration<double>(pollingGrace_);
  return onItsWay && devicePolls;
}

int PushGateway::pollsWaiting() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(waiting_.size());
}

// A token held in several maps counts once.
size_t PushGateway::tokensKept() const {
  std::lock_guard lock(mutex_);
  std::set<std::string> kept;
  for (const auto& [id, tokens] : tokens_) kept.insert(tokens.begin(), tokens.end());
  for (const auto& [token, queue] : queues_) kept.insert(token);
  for (const auto& [token, polling] : polling_) kept.insert(token);
  return kept.size();
}

// Waiting polls are answered empty, as takeQueued hands out no queue once shutdown_ is set.
// Payloads sent meanwhile stay queued.
void PushGateway::shutdown() {
  std::vector<Due> due;
  {
    std::lock_guard lock(mutex_);
    shutdown_ = true;
    while (!waiting_.empty()) due.push_back(takeQueued(waiting_.begin()));
  }
  give(due);
}

// Queues kept during shutdown go to the next polls.
void PushGateway::open() {
  std::lock_guard lock(mutex_);
  shutdown_ = false;
}

// An empty configured client key refuses every installation.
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
  // A bad token or a customer id of 0 still gets status 200, with success 0.
  if (!token.is_string() || !registerInstallation(customerId, token.get<std::string>()))
    return {200, Value{{"success", 0}, {"error", "deviceToken and custom_id are required"}}.dump()};
  return {200, Value{{"success", 1}}.dump()};
}

// Blocks the calling thread for up to the asked wait; startHttpPoll holds no thread.
std::pair<int, std::string> PushGateway::handlePoll(const std::string& deviceToken, const std::string& wait) {
  bool turnedAway = false;
  std::vector<Value> payloads = poll(deviceToken, waitOf(wait), &turnedAway);
  return httpReplyOf(std::move(payloads), turnedAway);
}

long long PushGateway::startHttpPoll(const std::string& deviceToken, const std::string& wait,
                                     HttpAnswer answer) {
  // The answer receives the same status and body that handlePoll would return.
  return startPoll(deviceToken, waitOf(wait),
                   [answer = std::move(answer)](std::vector<Value> payloads, bool turnedAway) {
                     auto [status, body] = httpReplyOf(std::move(payloads), turnedAway);
                     answer(status, std::move(body));
                   });
}

}  // namespace sandbox
