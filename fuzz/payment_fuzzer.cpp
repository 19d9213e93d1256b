// Arbitrary bytes as what the payment roads read from outside: the unified order's XML reply, and a
// return URL from a payment app (the query the open-URL callbacks read, with Alipay's result status).

#include <cstddef>
#include <cstdint>
#include <string>

#include "payment/wechat_pay.h"
#include "platform/services/return_url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tlvo::XMLHelper parser;
  parser.startParse(text);
  for (const auto& [name, value] : parser.getDict()) {
    if (name.empty() || name == "root" || value == "\n") __builtin_trap();
  }
  if (auto url = services::parseReturnUrl(text)) {
    if (url->scheme.empty() || text.compare(0, url->scheme.size(), url->scheme) != 0) __builtin_trap();
    (void)url->query["resultStatus"];
    (void)url->query["ret"];
  }
  return 0;
}
