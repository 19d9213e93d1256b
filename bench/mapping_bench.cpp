// Mapping a login reply ({"data": {"orders": [...], "owner": {...}}}) into records.

#include <benchmark/benchmark.h>

#include <string>

#include "model/order.h"
#include "model/owner.h"
#include "server/response_model.h"
#include "tests/support/login_reply.h"

namespace {

using foundation::Value;

constexpr int kOrders = 1000;

void perOrder(benchmark::State& state) {
  state.counters["per_order"] = benchmark::Counter(
      kOrders, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The decoded reply mapped by the multi-node entry point, as the login does it.
void BM_MapLoginReply(benchmark::State& state) {
  const Value reply = testsupport::loginReply(kOrders);
  const std::vector<tlvo::RecordClass> classes = {tlvo::RecordClass::of<tlvo::Order>(),
                                                  tlvo::RecordClass::of<tlvo::Owner>()};
  const std::vector<std::string> names = {"orders", "owner"};
  for (auto _ : state) {
    size_t mapped = 0;
    tlvo::ResponseModel::
        initWithAttributesAndObjClsArrayAndObjectNamesAndRequestSuccessBlockAndRequestErrorBlock(
            reply, classes, names,
            [&](const std::vector<tlvo::MappedNode>& nodes) { mapped = nodes[0].list().size(); }, nullptr);
    if (mapped != kOrders) state.SkipWithError("orders not mapped");
    benchmark::DoNotOptimize(mapped);
  }
  perOrder(state);
}
BENCHMARK(BM_MapLoginReply)->Unit(benchmark::kMillisecond);

// For scale: decoding the reply's text as the app reads replies (bounded), which precedes the mapping.
void BM_DecodeLoginReply(benchmark::State& state) {
  const std::string text = testsupport::loginReply(kOrders).dump();
  for (auto _ : state) {
    Value reply = foundation::parseJson(text);
    benchmark::DoNotOptimize(reply);
  }
  state.counters["bytes_per_order"] = static_cast<double>(text.size()) / kOrders;
  perOrder(state);
}
BENCHMARK(BM_DecodeLoginReply)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
