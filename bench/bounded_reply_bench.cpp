// The reply road against replies made to exhaust memory, each a gzipped body well under the HTTP
// client's 32 MiB cap once inflated, answered to "owner/login" by a server in this process and read by
// the app's request helper as every reply is (docs/PERFORMANCE.md):
//   BM_HostileReply/0  30 MB of lists nested in one another, some 30 KB on the wire
//   BM_HostileReply/1  a list of empty dictionaries, as many values as a 32 MiB reply may hold
//                      (4,194,304: 12 MB of text)
//   BM_HostileReply/2  a list of empty dictionaries as long as the cap, some 31 KB on the wire
//   BM_HostileReply/3  one dictionary of 850,000 distinct keys of 34 characters, 2 MB on the wire
//   BM_HostileReply/4  one dictionary of one key 31 MiB long, some 31 KB on the wire
//   BM_HostileReply/5  a real login reply as long as the cap allows (the largest real reply the app
//                      reads, taken), some 3 MB on the wire
// Each gives its time (the request's start to its callback, real time) and:
//   peak_memory_mib  the process's peak resident memory while the request ran: the peak is reset
//                    to what the process holds before each request (what ran before in this
//                    process does not count) and read from /proc/self/status (VmHWM); the worst
//                    of the runs
//   added_mib        what the request added to the memory the process held before it (VmHWM after
//                    it less VmRSS before it); the worst of the runs
//   failed           1 when the reply ended as the failure of a body that is not JSON, 0 when the
//                    app took it

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <string>

#include "bench_support.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "server/afn_helper.h"
#include "tests/support/gzipped_reply.h"
#include "tests/support/http_test_server.h"
#include "tests/support/login_reply.h"

namespace {

using benchsupport::Clock;
using benchsupport::memoryMiB;
using benchsupport::resetPeakMemory;

// The login reply of as many orders as the cap holds.
std::string realReplyAtTheCap() {
  constexpr size_t kCap = foundation::JsonBounds::kDefaultMaxBytes;
  const size_t perThousand = testsupport::loginReply(1000).dump().size();
  int orders = static_cast<int>(kCap * 1000 / perThousand);
  std::string text = testsupport::loginReply(orders).dump();
  while (text.size() > kCap) text = testsupport::loginReply(--orders).dump();
  return text;
}

std::string hostileReply(int kind) {
  constexpr size_t kNestedDepth = 15 * 1000 * 1000;  // 30 MB of brackets
  constexpr size_t kCap = foundation::JsonBounds::kDefaultMaxBytes;
  switch (kind) {
    case 0:
      return testsupport::gzippedNestedLists(kNestedDepth);
    case 1:
      return testsupport::gzippedEmptyDictionaries(foundation::JsonBounds().values - 1);  // and the list
    case 2:
      return testsupport::gzippedEmptyDictionaries((kCap - 1) / 3);  // "[" and 3 bytes a dictionary
    case 3:
      return testsupport::gzippedDistinctKeys(850 * 1000, 34);  // 39 bytes a member
    case 4:
      return testsupport::gzippedRuns({{"{\"", 1}, {"k", kCap - 1024 * 1024}, {"\":0}", 1}});
    default:
      return testsupport::gzippedRuns({{realReplyAtTheCap(), 1}});
  }
}

void BM_HostileReply(benchmark::State& state) {
  benchsupport::useMainLoopOnRealClock();
  const std::string gzipped = hostileReply(static_cast<int>(state.range(0)));
  testsupport::HttpTestServer server;
  server.http.Post("/owner/login", [&gzipped](const httplib::Request&, httplib::Response& res) {
    testsupport::answerGzippedJson(res, gzipped);
  });
  server.start();
  auto& settings = foundation::Settings::shared();
  settings.set("app_server.host", "127.0.0.1");
  settings.set("app_server.port", server.port);

  double peak = 0;
  double added = 0;
  bool failed = true;
  for (auto _ : state) {
    resetPeakMemory();
    const double before = memoryMiB("VmRSS");
    bool done = false;
    std::optional<tlvo::RequestError> error;
    const auto start = Clock::now();
    tlvo::AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(
        "owner/login", {{"phone", "13800000000"}, {"password", "123456"}},
        [&](const foundation::Value&, const std::optional<tlvo::RequestError>& e) {
          error = e;
          done = true;
        });
    foundation::RunLoop::main().runUntil([&] { return done; }, 120);
    state.SetIterationTime(benchsupport::millisecondsSince(start) / 1000);
    peak = std::max(peak, memoryMiB("VmHWM"));
    added = std::max(added, memoryMiB("VmHWM") - before);
    if (!done) {
      state.SkipWithError("no reply");
      break;
    }
    failed = failed && error && error->kind == tlvo::RequestError::Kind::decoding;
  }
  state.counters["peak_memory_mib"] = peak;
  state.counters["added_mib"] = added;
  state.counters["failed"] = failed ? 1 : 0;
  state.counters["wire_kib"] = static_cast<double>(gzipped.size()) / 1024;
  settings.remove("app_server.host");
  settings.remove("app_server.port");
}
BENCHMARK(BM_HostileReply)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
