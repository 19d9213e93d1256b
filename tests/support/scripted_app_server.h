#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/value.h"
#include "platform/net/http_client.h"
#include "support/http_test_server.h"

namespace testsupport {

// An app server for screen tests: it answers each path (POST or GET) with the reply set for it (404
// otherwise), keeps the requests it got in order, and points the app's server settings at itself
// while it lives. `server.answers.hold()` keeps every answer back until `server.answers.release()`.
class ScriptedAppServer {
 public:
  struct Request {
    std::string path;
    std::map<std::string, std::string> params;
  };

  ScriptedAppServer() {
    auto answer = [this](const httplib::Request& request, httplib::Response& response) {
      server.answers.pass();
      std::lock_guard lock(mutex_);
      Request got{request.path.substr(1), {}};
      for (const auto& [key, value] : request.params) got.params.emplace(key, value);
      requests_.push_back(std::move(got));
      auto reply = replies_.find(request.path.substr(1));
      if (reply == replies_.end()) {
        response.status = 404;
        return;
      }
      response.set_content(reply->second.first, reply->second.second);
    };
    server.http.Post(".*", answer);
    server.http.Get(".*", answer);
    server.start();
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

  HttpTestServer server;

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
