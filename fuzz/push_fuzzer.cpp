// Arbitrary remote-notification user info through the push routing: reading the payload, the age
// rule and the choice of the order notification, for both kinds of order.

#include <cstddef>
#include <cstdint>
#include <string>

#include "navigation/push_payload.h"
#include "platform/foundation/value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  foundation::Value userInfo = foundation::parseJson(text);
  if (userInfo.is_discarded()) return 0;
  auto payload = tlvo::PushPayload::read(userInfo);
  if (!payload) return 0;
  (void)payload->isFresh(1767225600.0);
  (void)payload->orderId();
  for (int walkerType : {payload->walkerType, 0, 7}) {
    if (auto note = tlvo::orderNotificationFor(payload->msgCode, payload->msgContent, walkerType)) {
      (void)note->userInfo.dump();
    }
  }
  return 0;
}
