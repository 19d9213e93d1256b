// The sandbox's serving of HTTP against local clients that are greedy or forgetful (docs/PERFORMANCE.md),
// each measured in one run:
//   BM_RequestUnderPasswordFloods/N  a request of the app ("owner/walker-types", 2,000 of them one after
//                                    another) while N clients send wrong-password logins as fast as they
//                                    are answered (the password's real cost)
//     p50_ms, max_ms   the request's median and longest time, its start to its reply
//     logins           the wrong-password logins answered meanwhile
//   BM_SlowReadersOfALargeHistory  40 clients ask for the history of a customer with 5,000 finished orders
//                                  and read it 1 KiB every 0.3 s (a reply must be read whole within 3 s
//                                  here, 30 s in use); meanwhile one request of the app
//     history_mib      the history reply's size
//     before_mib, peak_mib, kept_mib  the process's resident memory before, at its peak, and once the
//                      readers are gone (they read for 6 s, then close)
//     request_ms       the app's request while the readers hold on
//   BM_PolledTokens  100,000 polls (wait=0) of distinct device tokens that no installation knows
//     before_mib, after_mib  the process's resident memory before and after
//     tokens_kept      the tokens the push gateway keeps state for afterwards

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "platform/foundation/value.h"
#include "sandbox/server.h"
#include "sandbox/store.h"

namespace {

using benchsupport::Clock;
using foundation::Value;

constexpr const char* kForm = "application/x-www-form-urlencoded";

std::unique_ptr<sandbox::Server> startSandbox(sandbox::Server::Options options = {}) {
  options.autopilot.enabled = false;
  auto server = std::make_unique<sandbox::Server>(options);
  return server->start() ? std::move(server) : nullptr;
}

void BM_RequestUnderPasswordFloods(benchmark::State& state) {
  auto server = startSandbox();
  if (!server) return state.SkipWithError("no sandbox");
  const int floods = static_cast<int>(state.range(0));
  std::atomic<bool> done = false;
  std::atomic<long> logins = 0;
  std::vector<std::thread> flooding;
  for (int i = 0; i < floods; ++i) {
    flooding.emplace_back([&] {
      httplib::Client client("127.0.0.1", server->port());
      client.set_keep_alive(true);
      while (!done) {
        if (client.Post("/owner/login", "phone=13800000000&password=wrong", kForm)) ++logins;
      }
    });
  }
  while (logins < floods) std::this_thread::sleep_for(std::chrono::milliseconds(10));  // under way
  httplib::Client app("127.0.0.1", server->port());
  app.set_keep_alive(true);
  std::vector<double> times;
  for (auto _ : state) {
    for (int i = 0; i < 2000; ++i) {
      const auto start = Clock::now();
      auto reply = app.Get("/owner/walker-types");
      times.push_back(benchsupport::millisecondsSince(start));
      if (!reply || reply->status != 200) {
        state.SkipWithError(
            ("no reply: " + (reply ? std::to_string(reply->status) : httplib::to_string(reply.error())))
                .c_str());
        break;
      }
    }
  }
  done = true;
  for (auto& thread : flooding) thread.join();
  std::sort(times.begin(), times.end());
  state.counters["p50_ms"] = times[times.size() / 2];
  state.counters["max_ms"] = times.back();
  state.counters["logins"] = static_cast<double>(logins);
}
BENCHMARK(BM_RequestUnderPasswordFloods)->Arg(0)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);

// A reader of its own socket, its receive buffer small, that reads `bytes` at a time.
class SlowReader {
 public:
  SlowReader(int port, const std::string& request) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    int small = 4096;
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0)
      send(fd_, request.data(), request.size(), MSG_NOSIGNAL);
  }
  ~SlowReader() { close(fd_); }
  // Reads what has come, up to `bytes`, without waiting.
  void read(size_t bytes) {
    std::string buffer(bytes, '\0');
    recv(fd_, buffer.data(), bytes, MSG_DONTWAIT);
  }

 private:
  int fd_;
};

void BM_SlowReadersOfALargeHistory(benchmark::State& state) {
  sandbox::Server::Options options;
  options.timing.replySeconds = 3;
  auto server = startSandbox(options);
  if (!server) return state.SkipWithError("no sandbox");
  // Copies of a seeded ride, finished, each with a track of 40 points.
  Value ride = *server->store().order(101);
  ride.erase("id");
  ride["status"] = 10;
  ride["walk_locations"] = Value::array();
  for (int i = 0; i < 40; ++i)
    ride["walk_locations"].push_back(
        {{"latitude", 22.54 + i / 1e4}, {"longitude", 113.95}, {"distance", i / 10.0}});
  for (int i = 0; i < 5000; ++i) server->store().createOrder(ride);
  httplib::Client app("127.0.0.1", server->port());
  auto login = app.Post("/owner/login", "phone=13800000000&password=123456", kForm);
  if (!login) return state.SkipWithError("no login");
  const std::string token = Value::parse(login->body)["data"]["owner"]["token"];
  const std::string query = "owner_id=57&token=" + token;
  auto history = app.Get("/owner/history?" + query);
  if (!history) return state.SkipWithError("no history");

  for (auto _ : state) {
    benchsupport::resetPeakMemory();
    state.counters["before_mib"] = benchsupport::memoryMiB("VmRSS");
    std::vector<std::unique_ptr<SlowReader>> readers;
    for (int i = 0; i < 40; ++i)
      readers.push_back(std::make_unique<SlowReader>(
          server->port(), "GET /owner/history?" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the replies composed and held
    const auto start = Clock::now();
    auto types = app.Get("/owner/walker-types");
    state.counters["request_ms"] = types ? benchsupport::millisecondsSince(start) : -1;
    // Twice the time a reply has to be read whole, then the readers go.
    for (auto end = Clock::now() + std::chrono::seconds(6); Clock::now() < end;) {
      for (auto& reader : readers) reader->read(1024);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    state.counters["peak_mib"] = benchsupport::memoryMiB("VmHWM");
    readers.clear();
    // The work threads take their requests in turn: once a history asked now is answered, every earlier
    // one has been served; then a moment for the heap to go back.
    app.set_read_timeout(120);
    app.Get("/owner/history?" + query);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    state.counters["kept_mib"] = benchsupport::memoryMiB("VmRSS");
  }
  state.counters["history_mib"] = static_cast<double>(history->body.size()) / (1 << 20);
}
BENCHMARK(BM_SlowReadersOfALargeHistory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PolledTokens(benchmark::State& state) {
  auto server = startSandbox();
  if (!server) return state.SkipWithError("no sandbox");
  httplib::Client client("127.0.0.1", server->port());
  client.set_keep_alive(true);
  client.Get("/push/poll?device_token=WARMUP&wait=0");
  for (auto _ : state) {
    state.counters["before_mib"] = benchsupport::memoryMiB("VmRSS");
    for (int i = 0; i < 100000; ++i) {
      if (!client.Get("/push/poll?device_token=TOKEN" + std::to_string(i) + "&wait=0"))
        return state.SkipWithError("no reply");
    }
    state.counters["after_mib"] = benchsupport::memoryMiB("VmRSS");
  }
  state.counters["tokens_kept"] = static_cast<double>(server->pushGateway().tokensKept());
}
BENCHMARK(BM_PolledTokens)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
