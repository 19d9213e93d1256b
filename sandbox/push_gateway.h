#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/value.h"

namespace sandbox {

class Store;

// The push service as the sandbox plays it. The app's backend installation registers a device
// token under a customer id ("custom_id"); a payload sent to a customer is queued for each of
// the customer's device tokens, and a device collects its own queue by long-polling. A token
// registered under another customer is moved there. With a store the installations are kept in it and
// survive a restart; the queues are the running service's. Safe from any thread.
//
// HTTP (sandbox/server.h):
//   POST /push/installations  JSON {"deviceToken": text, "custom_id": number, ...}, with the backend
//                             service's application id and client key in the headers the app's client
//                             sends them in (services::kApplicationIdHeader, kClientKeyHeader)
//                             -> {"success": 1} or {"success": 0, "error": text} (401 without the
//                             application's id and key)
//   GET  /push/poll?device_token=T&wait=S  -> {"payloads": [...]} once some are queued for T, or
//                             empty after S seconds (at most 60); at once past the bound on polls, with
//                             the status 503 when nothing is queued (come back later)
// A waiting poll holds no thread: the gateway keeps its answer, and gives it when a payload comes for its
// token or when the poll is ended (its time is up, its client has gone, the service stops). The gateway
// keeps state only for the tokens that have something: an installation, queued payloads or a waiting poll.
class PushGateway {
 public:
  static constexpr double kMaxWaitSeconds = 60;
  static constexpr double kPollingGraceSeconds = 2;
  // Polls held open at once, per device token (its poll and one its device left behind) and in all: a
  // waiting poll holds a connection and a few hundred bytes, no thread; a device polls once at a time,
  // and the sandbox serves a few devices (the app, a shell, tests). Past either bound a poll does not
  // wait: it answers at once with what is queued, and when nothing is, the HTTP side says to come back
  // later (503), so that its device pauses as after a failed poll rather than poll again at once.
  static constexpr int kMaxPollsPerDevice = 2;
  static constexpr int kMaxPolls = 64;

  // A poll's answer: the payloads taken off its token's queue, and whether it was past the bounds (it
  // did not wait). Called once, on the thread that ends the poll, never under the gateway's lock.
  using Answer = std::function<void(std::vector<foundation::Value> payloads, bool turnedAway)>;
  // Of an answer over HTTP: its status and body.
  using HttpAnswer = std::function<void(int status, std::string body)>;

  // The application id and client key an installation must carry: the settings
  // "sandbox.backend.application_id" and "sandbox.backend.client_key" (secret), whose built-in values are
  // those of the app's own settings ("backend.application_id", "backend.client_key").
  struct Credentials {
    std::string applicationId = "placeholder-backend-application-id";
    std::string clientKey = "placeholder-backend-client-key";
    static Credentials fromSettings();
  };

  // Keeps its installations itself, and takes them with the built-in credentials.
  explicit PushGateway(double pollingGraceSeconds = kPollingGraceSeconds)
      : pollingGrace_(pollingGraceSeconds) {}
  // Starts with the installations the store holds, and keeps new ones there; takes installations with
  // `credentials`. Throws when the store cannot be read.
  PushGateway(std::shared_ptr<Store> store, Credentials credentials,
              double pollingGraceSeconds = kPollingGraceSeconds);

  // An empty token or a customer id of 0 is refused (false). Throws when the store cannot keep it.
  bool registerInstallation(long long customerId, const std::string& deviceToken);
  std::set<std::string> deviceTokens(long long customerId) const;

  // Queues the payload for each device token of the customer; none registered: dropped.
  void send(long long customerId, const foundation::Value& payload);

  // Starts a poll of the token's queue. It is answered at once (before this returns) when payloads are
  // queued, when it does not wait, after shutdown() or past the bounds; else it waits until payloads
  // come for the token or endPoll(). The id of a poll that waits, or 0.
  long long startPoll(const std::string& deviceToken, double waitSeconds, Answer answer);
  // Ends a waiting poll: it is answered with what is queued (nothing). Nothing when it was answered.
  void endPoll(long long pollId);
  // The wait a poll asks for (a number of seconds, at the front of the text), within 0 and the longest.
  static double waitOf(const std::string& wait);

  // The payloads queued for the token, taken off its queue; waits up to waitSeconds (real time)
  // for some to arrive, on the calling thread. Returns empty at once after shutdown(). A poll past the
  // bounds does not wait: `turnedAway` (when given) says so.
  std::vector<foundation::Value> poll(const std::string& deviceToken, double waitSeconds,
                                      bool* turnedAway = nullptr);
  // Whether payloads for the token are on their way to a device that is polling: queued, or handed
  // to a poll whose device has not polled again since. A token whose device stopped polling (none
  // waiting and none ended within the grace, 2 s unless told) has nothing on its way.
  bool deliveryPending(const std::string& deviceToken) const;

  // Polls waiting now, of every device.
  int pollsWaiting() const;

  // Wakes every waiting poll and makes later ones return at once, until open() again.
  void shutdown();
  void open();

  // The HTTP side: the status and reply body of a registration (a JSON body and the headers' application
  // id and client key), and of a poll.
  std::pair<int, std::string> handleInstallation(const std::string& body, const std::string& applicationId,
                                                 const std::string& clientKey);
  std::pair<int, std::string> handlePoll(const std::string& deviceToken, const std::string& wait);
  // A poll over HTTP that answers when it ends, as startPoll(): the id of a poll that waits, or 0.
  long long startHttpPoll(const std::string& deviceToken, const std::string& wait, HttpAnswer answer);
  // Tokens the gateway keeps state for (an installation, queued payloads, a poll waiting or just ended).
  size_t tokensKept() const;

 private:
  // A poll that waits: its token and its answer.
  struct Waiting {
    std::string token;
    Answer answer;
  };
  // An answer to give once the lock is let go.
  using Due = std::pair<Answer, std::vector<foundation::Value>>;

  bool installed(const std::string& deviceToken) const;
  // Ends the waiting poll (under the lock): its answer takes what is queued for its token.
  Due takeQueued(std::map<long long, Waiting>::iterator waiting);
  // Forgets the token's polling when it has nothing left (under the lock).
  void forgetIfIdle(const std::string& deviceToken);
  static void give(std::vector<Due>& due);

  std::shared_ptr<Store> store_;
  Credentials credentials_;
  mutable std::mutex mutex_;
  std::map<long long, std::set<std::string>> tokens_;
  std::map<std::string, std::deque<foundation::Value>> queues_;
  // Per token: its polls waiting now (their ids, oldest first), when the last one ended, and whether it
  // took payloads.
  struct Polling {
    std::vector<long long> waiting;
    std::chrono::steady_clock::time_point lastEnded;
    bool handedOut = false;
  };
  std::map<std::string, Polling> polling_;
  std::map<long long, Waiting> waiting_;
  long long lastPollId_ = 0;
  double pollingGrace_;
  bool shutdown_ = false;
};

}  // namespace sandbox
