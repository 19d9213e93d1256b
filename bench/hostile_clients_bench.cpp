// The sandbox's serving of HTTP against local clients that are slow, idle or hostile
// (docs/PERFORMANCE.md):
//   BM_RequestAmongHostileClients/0  a request of the app ("owner/walker-types", through its request
//                                    helper), alone
//   BM_RequestAmongHostileClients/1  the same while 16 clients send their request heads a byte a
//                                    second and 100 hold connections open and send nothing
//     time: the request's start to its callback (real time)
//   BM_HostileUpload  a chunked multipart upload of 3,000,000 tiny parts of distinct names (some 200 MB
//                     on the wire) with a wrong token, sent as fast as the sandbox takes it
//     peak_memory_mib  the process's peak resident memory while the upload ran (the peak reset before it),
//                      the sandbox's and the sending client's, which makes the body as it goes
//     added_mib        what the upload added to what the process held before it
//     refused          1 when the sandbox answered the envelope's error 4001
//     sent_mib         what was sent before the sandbox closed the connection

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "sandbox/server.h"

namespace {

using benchsupport::Clock;

int connectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool sendAll(int fd, const std::string& bytes) {
  for (size_t sent = 0; sent < bytes.size();) {
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

void BM_RequestAmongHostileClients(benchmark::State& state) {
  benchsupport::useMainLoopOnRealClock();
  benchsupport::Sandbox sandbox;
  const int port = sandbox.server().port();
  std::vector<int> slow, idle;
  std::atomic<bool> done = false;
  std::thread trickle;
  if (state.range(0) == 1) {
    for (int i = 0; i < 16; ++i) slow.push_back(connectTo(port));
    for (int i = 0; i < 100; ++i) idle.push_back(connectTo(port));
    trickle = std::thread([&] {
      const std::string head = "GET /owner/walker-types HTTP/1.1\r\nHost: 127.0.0.1\r\n";
      for (size_t at = 0; at < head.size() && !done; ++at) {
        for (int fd : slow) send(fd, head.data() + at, 1, MSG_NOSIGNAL);
        for (int tenth = 0; tenth < 10 && !done; ++tenth)
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
  }
  for (auto _ : state) {
    const auto start = Clock::now();
    foundation::Value reply = benchsupport::post("owner/walker-types", foundation::Value::object());
    state.SetIterationTime(benchsupport::millisecondsSince(start) / 1000);
    if (!reply.is_object() || reply.value("success", 0) != 1) {
      state.SkipWithError("no reply");
      break;
    }
  }
  done = true;
  if (trickle.joinable()) trickle.join();
  for (int fd : slow) close(fd);
  for (int fd : idle) close(fd);
}
BENCHMARK(BM_RequestAmongHostileClients)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HostileUpload(benchmark::State& state) {
  benchsupport::useMainLoopOnRealClock();
  benchsupport::Sandbox sandbox;
  constexpr size_t kParts = 3000000;
  constexpr size_t kPartsAChunk = 1000;
  double peak = 0, added = 0, sentMiB = 0;
  bool refused = true;
  for (auto _ : state) {
    benchsupport::resetPeakMemory();
    const double before = benchsupport::memoryMiB("VmRSS");
    const auto start = Clock::now();
    int fd = connectTo(sandbox.server().port());
    size_t sent = 0;
    bool open = sendAll(fd,
                        "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; "
                        "boundary=b0\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
    for (size_t part = 0; open && part < kParts;) {
      std::string body;
      if (part == 0) body = "--b0\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\nwrong\r\n";
      for (size_t end = part + kPartsAChunk; part < end; ++part)
        body += "--b0\r\nContent-Disposition: form-data; name=\"p" + std::to_string(part) + "\"\r\n\r\n\r\n";
      if (part == kParts) body += "--b0--\r\n";
      char size[32];
      std::snprintf(size, sizeof size, "%zx\r\n", body.size());
      open = sendAll(fd, size + body + "\r\n");
      sent += body.size();
    }
    if (open) sendAll(fd, "0\r\n\r\n");
    std::string reply;
    char buffer[4096];
    for (ssize_t n = 0; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
      reply.append(buffer, static_cast<size_t>(n));
    close(fd);
    state.SetIterationTime(benchsupport::millisecondsSince(start) / 1000);
    peak = std::max(peak, benchsupport::memoryMiB("VmHWM"));
    added = std::max(added, benchsupport::memoryMiB("VmHWM") - before);
    sentMiB = static_cast<double>(sent) / (1 << 20);
    refused = refused && reply.find("\"error_code\":4001") != std::string::npos;
  }
  state.counters["peak_memory_mib"] = peak;
  state.counters["added_mib"] = added;
  state.counters["refused"] = refused ? 1 : 0;
  state.counters["sent_mib"] = sentMiB;
}
BENCHMARK(BM_HostileUpload)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
