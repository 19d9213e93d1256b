#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace testsupport {

// The reply to a request sent over a connection of its own, read until the server closes it (a minute is
// a give-up bound for a server that waits for more). `body` is what is sent of the body, if anything.
inline std::string replyTo(int port, const std::string& head, const std::string& body = "") {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  timeval giveUp{60, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &giveUp, sizeof giveUp);
  std::string reply;
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
      send(fd, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size())) {
    if (!body.empty()) send(fd, body.data(), body.size(), MSG_NOSIGNAL);  // the server may stop taking it
    char buffer[4096];
    for (ssize_t n = 0; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
      reply.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return reply;
}

// A client of the test's own, for what no HTTP client sends: a head a byte at a time, or nothing at all.
class Peer {
 public:
  // `receiveBytes`: the socket's receive buffer, when it must hold little of what the server sends.
  explicit Peer(int port, int receiveBytes = 0) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    if (receiveBytes > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBytes, sizeof receiveBytes);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~Peer() { hangUp(); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  bool connected() const { return connected_; }
  void send(const std::string& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // Closes the connection from this side.
  void hangUp() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  // Waits until the server closes the connection (an end of stream or a reset), keeping what it sent.
  // A server that never closes it leaves the test to the runner's time limit.
  void waitClosed() {
    char buffer[4096];
    for (ssize_t n = 0; (n = recv(fd_, buffer, sizeof buffer, 0)) > 0;)
      said.append(buffer, static_cast<size_t>(n));
  }
  // Waits up to `milliseconds` for something from the server: true when it closed the connection.
  bool closesWithin(int milliseconds) {
    pollfd ready{fd_, POLLIN, 0};
    if (poll(&ready, 1, milliseconds) <= 0) return false;
    char buffer[4096];
    for (;;) {
      ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n <= 0) return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
      said.append(buffer, static_cast<size_t>(n));
    }
  }
  // Waits up to `milliseconds` for something from the server, leaving it unread: true when it came.
  bool hearsWithin(int milliseconds) {
    pollfd ready{fd_, POLLIN, 0};
    return poll(&ready, 1, milliseconds) > 0;
  }
  // Sends the bytes one at a time, each followed by a tenth of a second's wait for the server to close
  // the connection: true when it did before the last byte.
  bool trickleUntilClosed(const std::string& bytes) {
    for (char byte : bytes) {
      send(std::string(1, byte));
      if (closesWithin(100)) return true;
    }
    return false;
  }
  std::string said;

 private:
  int fd_;
  bool connected_ = false;
};

}  // namespace testsupport
