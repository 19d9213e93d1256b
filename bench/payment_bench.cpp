// What the pay button costs the main thread before the payment app takes over. Alipay: the order
// filled, the RSA key read and checked, the order string signed (what payZFB does before it calls the
// client). WeChat Pay: the unified order built, signed, sent and its reply read and checked, then the
// pay request signed (what sendPay_demo does before it hands the request over); the request blocks the
// thread until the in-process sandbox answers over loopback.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "model/order.h"
#include "payment/alipay.h"
#include "payment/wechat_pay.h"
#include "platform/foundation/value.h"
#include "platform/net/http_client.h"
#include "sandbox/merchant_keys.h"
#include "sandbox/server.h"

namespace {

void BM_PayZFBToTheClientCall(benchmark::State& state) {
  const auto keys = sandbox::makeRsaKeyPair(1024);
  tlvo::alipay::Merchant merchant{"2088000000000000", "merchant@sandbox.invalid", keys.privateKey,
                                  "http://127.0.0.1:80/payment/ali-notify-result", "m.alipay.com"};
  auto order = tlvo::Order::initWithAttribute({{"id", 103}, {"type", 7}, {"bill", {{"total", 55.4}}}});
  for (auto _ : state) {
    auto zfb = tlvo::alipay::orderFor(*order, 55.4f, merchant);
    auto sign = tlvo::newRSASigner(merchant.privateKey).signString(zfb->description());
    benchmark::DoNotOptimize(tlvo::alipay::signedOrderString(zfb->description(), *sign));
  }
}
BENCHMARK(BM_PayZFBToTheClientCall)->Unit(benchmark::kMillisecond);

void BM_PayWXToThePayRequest(benchmark::State& state) {
  net::HttpClient::registerDefaults();
  sandbox::Server::Options options;
  options.autopilot.enabled = false;
  sandbox::Server server(options);
  if (!server.start()) {
    state.SkipWithError("the sandbox did not start");
    return;
  }
  const auto& merchant = server.wechatPay().settings();
  long long trade = 1767225600;
  for (auto _ : state) {
    tlvo::payRequsestHandler handler;
    handler.init(merchant.appId, merchant.merchantId);
    handler.setKey(merchant.merchantKey);
    handler.setPayUrl(server.unifiedOrderUrl());
    // A trade number of its own each time, as the time stamp gives one each second.
    auto pay = handler.sendPay_demo(
        {55.4f, "103", ++trade, "http://127.0.0.1/payment/wx-notify-result", "127.0.0.1"});
    if (!pay) state.SkipWithError("no prepay id");
    benchmark::DoNotOptimize(pay);
  }
  server.stop();
}
BENCHMARK(BM_PayWXToThePayRequest)->Unit(benchmark::kMillisecond);

}  // namespace
