#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sandbox/server.h"

namespace testsupport {

// Holds a server's answers back: a handler that calls pass() waits there while the gate is held, so a
// test can act while a request is surely out, whatever the speed of the connection.
class AnswerGate {
 public:
  void hold() { set(true); }
  void release() { set(false); }
  void pass() {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [this] { return !held_; });
  }

 private:
  void set(bool held) {
    {
      std::lock_guard lock(mutex_);
      held_ = held;
    }
    released_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
};

// A small HTTP server on 127.0.0.1 and a free port, for replies the sandbox never gives. Add routes on
// `http` before start(); stopped when destroyed. Handlers that call `answers.pass()` can be held back;
// stopping releases them.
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
    answers.release();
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
  AnswerGate answers;
  int port = 0;
  std::thread thread;
  std::atomic<bool> listening = false;
};

using HttpTestServer = BasicHttpTestServer<>;

}  // namespace testsupport
