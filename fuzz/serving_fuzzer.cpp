// Raw request bytes through the sandbox's serving, as any local process can send them: the head, the
// body (a form, a multipart upload, a chunked one), the routes and what each answers. One server for
// the whole run; each input on a connection of its own, whose writing side is shut after the bytes,
// and whose reply is read until it is whole, the server closes the connection or a bounded wait passes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/foundation/settings.h"
#include "sandbox/server.h"
#include "sandbox/store.h"

namespace {

// The longest wait for a reply's next bytes: an answer comes at once, and an input cut short of its
// head or body is let go at the short deadlines below.
constexpr int kReplyWaitMs = 2000;

sandbox::Server* server = nullptr;

int connectToServer() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Closed with a reset: the many connections of a run leave no port waiting out its time.
  const linger reset{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(server->port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void sendAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the server closed the connection: a refusal, read below
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// Whether the bytes hold a whole reply: its head and as much body as its Content-Length says. The
// server keeps the connection for a next request, whose head it waits for until its deadline.
bool wholeReply(const std::string& bytes) {
  const size_t headEnd = bytes.find("\r\n\r\n");
  if (headEnd == std::string::npos) return false;
  std::string head = bytes.substr(0, headEnd);
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t field = head.find("\r\ncontent-length:");
  if (field == std::string::npos) return false;
  const unsigned long long length = std::strtoull(head.c_str() + field + 17, nullptr, 10);
  return bytes.size() - (headEnd + 4) >= length;
}

void readReply(int fd) {
  std::string reply;
  char buffer[16384];
  pollfd ready{fd, POLLIN, 0};
  while (!wholeReply(reply) && poll(&ready, 1, kReplyWaitMs) > 0) {
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    reply.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The seeded customers' passwords hashed at a low cost: the server hashes them as it starts, and a
  // login hashes one.
  auto& settings = foundation::Settings::shared();
  settings.registerDefault(sandbox::Store::kPasswordIterationsSetting, 1000);
  // The partner key the payment notification among the seeds is signed with.
  settings.set("sandbox.alipay.key", "fuzz-alipay-key");
  sandbox::Server::Options options;  // in memory
  options.autopilot.enabled = false;
  options.timing.headSeconds = 0.2;
  options.timing.idleSeconds = 1;
  options.timing.bodyStallSeconds = 0.2;
  server = new sandbox::Server(options);  // serves until the process ends
  if (!server->start()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = connectToServer();
  if (fd < 0) std::abort();  // the server stopped listening
  sendAll(fd, data, size);
  shutdown(fd, SHUT_WR);
  readReply(fd);
  close(fd);
  return 0;
}
