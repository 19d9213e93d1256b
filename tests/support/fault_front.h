#pragma once

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/http_test_server.h"

namespace testsupport {

// What the front does to the requests of the path it is told.
enum class Fault {
  none,
  down,         // nobody listens: the connection is refused (the caller points its setting at refusedPort())
  status500,    // not forwarded; a 500 with a text body
  notJson,      // not forwarded; a 200 whose JSON body is cut short
  missingNode,  // not forwarded; a success envelope without its "data" node
  lostAfterActing,   // forwarded; the server's reply dropped with the connection
  lateAfterTimeout,  // forwarded; the reply held back until the test lets it go (after the app gave up)
};

inline const char* faultName(Fault fault) {
  switch (fault) {
    case Fault::none:
      return "none";
    case Fault::down:
      return "server down";
    case Fault::status500:
      return "500";
    case Fault::notJson:
      return "not JSON";
    case Fault::missingNode:
      return "missing node";
    case Fault::lostAfterActing:
      return "reply lost after acting";
    case Fault::lateAfterTimeout:
      return "reply after the time-out";
  }
  return "?";
}

// An HTTP front on 127.0.0.1 that forwards every request to a server on another loopback port and,
// for the one path it is told, does the fault instead (until cleared). It keeps the paths it saw in
// order. A held late reply waits on `server.answers` (hold()/release()).
class FaultFront {
 public:
  explicit FaultFront(int upstreamPort) : upstreamPort_(upstreamPort) {
    auto handle = [this](const httplib::Request& request, httplib::Response& response) {
      forward(request, response);
    };
    server.http.Get(".*", handle);
    server.http.Post(".*", handle);
    server.start();
  }
  ~FaultFront() { server.stop(); }

  int port() const { return server.port; }
  std::string baseUrl() const { return server.baseUrl(); }

  // The fault for requests to `path` (no leading slash), until clear().
  void inject(const std::string& path, Fault fault) {
    std::lock_guard lock(mutex_);
    faultPath_ = path;
    fault_ = fault;
    if (fault == Fault::lateAfterTimeout) server.answers.hold();
  }
  void clear() {
    {
      std::lock_guard lock(mutex_);
      fault_ = Fault::none;
      faultPath_.clear();
    }
    server.answers.release();
  }
  // Requests to the faulted path that met the fault.
  int hits() {
    std::lock_guard lock(mutex_);
    return hits_;
  }
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  void forgetSeen() {
    std::lock_guard lock(mutex_);
    seen_.clear();
    hits_ = 0;
  }

  // A loopback port nobody listens on (bound, then closed).
  static int refusedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
  }

  HttpTestServer server;

 private:
  void forward(const httplib::Request& request, httplib::Response& response) {
    const std::string path = request.path.substr(request.path.find_first_not_of('/'));
    Fault fault = Fault::none;
    {
      std::lock_guard lock(mutex_);
      seen_.push_back(path);
      if (path == faultPath_ && fault_ != Fault::none) {
        fault = fault_;
        ++hits_;
      }
    }
    switch (fault) {
      case Fault::status500:
        response.status = 500;
        response.set_content("Internal Server Error", "text/plain");
        return;
      case Fault::notJson:
        response.set_content("{\"success\":1,\"data\":{\"ord", "application/json");
        return;
      case Fault::missingNode:
        response.set_content("{\"success\":1,\"error_code\":null}", "application/json");
        return;
      default:
        break;
    }
    httplib::Client upstream("127.0.0.1", upstreamPort_);
    httplib::Headers headers;
    for (const auto& [name, value] : request.headers)
      if (name == "User-Agent") headers.emplace(name, value);
    const std::string target = request.target.empty() ? request.path : request.target;
    auto reply = request.method == "POST" ? upstream.Post(target.c_str(), headers, request.body,
                                                          request.get_header_value("Content-Type").c_str())
                                          : upstream.Get(target.c_str(), headers);
    if (fault == Fault::lostAfterActing) {
      dropConnectionFrom(request.remote_port);
      return;
    }
    if (fault == Fault::lateAfterTimeout) server.answers.pass();
    if (!reply) {
      response.status = 502;
      return;
    }
    response.status = reply->status;
    response.set_content(reply->body, reply->get_header_value("Content-Type").c_str());
  }

  // Shuts the front's side of the connection from the client's port, so the client reads nothing.
  void dropConnectionFrom(int clientPort) {
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return;
    while (dirent* entry = readdir(fds)) {
      const int fd = std::atoi(entry->d_name);
      if (fd <= 2 || fd == dirfd(fds)) continue;
      sockaddr_in local{}, peer{};
      socklen_t localLength = sizeof local, peerLength = sizeof peer;
      if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
          local.sin_family != AF_INET)
        continue;
      if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) continue;
      if (ntohs(local.sin_port) == server.port && ntohs(peer.sin_port) == clientPort) shutdown(fd, SHUT_RDWR);
    }
    closedir(fds);
  }

  const int upstreamPort_;
  std::mutex mutex_;
  std::string faultPath_;
  Fault fault_ = Fault::none;
  int hits_ = 0;
  std::vector<std::string> seen_;
};

}  // namespace testsupport
