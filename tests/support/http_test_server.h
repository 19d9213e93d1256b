#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "sandbox/server.h"

namespace testsupport {

// A small HTTP server on 127.0.0.1 and a free port, for replies the sandbox never gives. Add routes on
// `http` before start(); stopped when destroyed.
template <typename ServerType = httplib::Server>
class BasicHttpTestServer {
 public:
  template <typename... Args>
  explicit BasicHttpTestServer(Args&&... args) : http(std::forward<Args>(args)...) {
    http.set_tcp_nodelay(true);
  }
  ~BasicHttpTestServer() { stop(); }

  void start() {
    port = http.bind_to_any_port("127.0.0.1");
    listening = true;
    thread = std::thread([this] {
      http.listen_after_bind();
      listening = false;
    });
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void stop() {
    if (!thread.joinable()) return;
    http.stop();
    while (listening) {
      sandbox::dropConnectionsOn(port);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    thread.join();
  }
  std::string baseUrl(const std::string& scheme = "http") const {
    return scheme + "://127.0.0.1:" + std::to_string(port) + "/";
  }

  ServerType http;
  int port = 0;
  std::thread thread;
  std::atomic<bool> listening = false;
};

using HttpTestServer = BasicHttpTestServer<>;

}  // namespace testsupport
