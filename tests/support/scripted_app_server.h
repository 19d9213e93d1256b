#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "answer_gate.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/value.h"
#include "platform/net/http_client.h"
#include "sandbox/http_service.h"

namespace testsupport {

// The scripted app server's serving: the sandbox's HTTP service on 127.0.0.1 and a free port, its answers
// held back at `answers` (every request is answered on a work thread, its connection suspended
// meanwhile, so a held answer holds up no other connection). Stopping releases them.
struct ScriptedServing {
  explicit ScriptedServing(std::function<sandbox::HttpService::Reply(sandbox::HttpService::Request&)> serve)
      : http({}, {},
             {std::move(serve), [](const sandbox::HttpService::Request&) { return true; }, nullptr,
              [](sandbox::HttpService::Refusal, size_t, const std::string&) {
                return sandbox::HttpService::Reply{400, "text/plain", "", false, {}};
              }}) {
    port = http.start(0);
  }
  ~ScriptedServing() { stop(); }
  void stop() {
    answers.release();
    http.stop();
  }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

  AnswerGate answers;
  sandbox::HttpService http;
  int port = 0;
};

// An app server for screen tests: it answers each path (POST or GET) with the reply set for it (404
// otherwise), keeps the requests it got in order, and points the app's server settings at itself
// while it lives. `server.answers.hold()` keeps every answer back until `server.answers.release()`.
class ScriptedAppServer {
 public:
  struct Request {
    std::string path;
    std::map<std::string, std::string> params;
  };

  ScriptedAppServer()
      : server([this](sandbox::HttpService::Request& request) {
          server.answers.pass();
          std::lock_guard lock(mutex_);
          const std::string path = request.path.substr(1);
          requests_.push_back({path, request.params});
          auto reply = replies_.find(path);
          if (reply == replies_.end()) return sandbox::HttpService::Reply{404, "", "", false, {}};
          return sandbox::HttpService::Reply{200, reply->second.second, reply->second.first, false, {}};
        }) {
    foundation::Settings::shared().set("app_server.host", "127.0.0.1");
    foundation::Settings::shared().set("app_server.port", server.port);
  }
  ~ScriptedAppServer() {
    server.stop();
    foundation::Settings::shared().remove("app_server.host");
    foundation::Settings::shared().remove("app_server.port");
  }

  void reply(const std::string& path, const foundation::Value& body) { replyText(path, body.dump()); }
  void replyText(const std::string& path, const std::string& body,
                 const std::string& contentType = "application/json") {
    std::lock_guard lock(mutex_);
    replies_[path] = {body, contentType};
  }
  // The address of a path on this server (for images and pages the app fetches).
  std::string url(const std::string& path) const { return server.baseUrl() + path; }
  std::vector<Request> requests(const std::string& path) {
    std::lock_guard lock(mutex_);
    std::vector<Request> out;
    for (const auto& r : requests_)
      if (r.path == path) out.push_back(r);
    return out;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    requests_.clear();
  }

  static foundation::Value success(foundation::Value data) {
    return {{"success", 1}, {"error_code", nullptr}, {"data", std::move(data)}};
  }
  static foundation::Value failure(int code) {
    return {{"success", 0}, {"error_code", code}, {"data", foundation::Value::object()}};
  }

  ScriptedServing server;

 private:
  std::mutex mutex_;
  std::map<std::string, std::pair<std::string, std::string>> replies_;  // body, content type
  std::vector<Request> requests_;
};

// Runs what is due on the main run loop now, and every request in flight to its reply and what
// follows from it, without waiting on the wall clock.
inline void settleRequests() {
  foundation::RunLoop::main().settle();
}

}  // namespace testsupport
