#pragma once

#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "answer_gate.h"

namespace testsupport {

// Shuts down (without closing) every accepted TCP connection of this process whose local port is `port`.
// A stopped cpp-httplib server otherwise waits out each kept-alive connection's idle time-out.
inline void dropConnectionsOn(int port) {
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return;
  while (dirent* entry = readdir(fds)) {
    int fd = std::atoi(entry->d_name);
    if (fd <= 2 || fd == dirfd(fds)) continue;
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    int listening = 0;
    socklen_t flagLength = sizeof listening;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) continue;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &flagLength) != 0 || listening) continue;
    int localPort = local.ss_family == AF_INET    ? ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port)
                    : local.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port)
                                                  : -1;
    if (localPort == port) shutdown(fd, SHUT_RDWR);
  }
  closedir(fds);
}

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
      dropConnectionsOn(port);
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
