/*
 * Builds notification payloads and records each payload sent, per customer, before handing it to
 * the listener. One mutex guards the per-customer lists and the listener. send copies the listener
 * under the lock and calls it only after the lock is released, so a listener that calls back into
 * the outbox does not block on it.
 */
#include "sandbox/push_outbox.h"

namespace sandbox {

using foundation::Value;

namespace {

// Each of the seven listed codes has its own fixed alert text; any other code gets the default
// text.
const char* alertText(int msgCode) {
  switch (msgCode) {
    case 1001:
      return "司机位置已更新";
    case 1002:
      return "订单接单状态已更新";
    case 1003:
      return "司机已出发";
    case 1004:
      return "司机已到达";
    case 1005:
      return "订单进行中";
    case 1006:
      return "已到达目的地";
    case 1007:
      return "司机已取消订单";
    default:
      return "塔卢沃";
  }
}

}  // namespace

Value PushOutbox::payload(int msgCode, Value msgContent, const std::string& time) {
  return {{"aps", {{"alert", alertText(msgCode)}, {"sound", "default"}}},
          {"taluvo-content", {{"msgCode", msgCode}, {"msgContent", std::move(msgContent)}, {"time", time}}}};
}

void PushOutbox::setListener(Listener listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

void PushOutbox::send(long long ownerId, Value payload) {
  Listener listener;
  {
    std::lock_guard lock(mutex_);
    // The payload is recorded before delivery, so sent() lists it even when no listener is set.
    sent_[ownerId].push_back(payload);
    listener = listener_;
  }
  if (listener) listener(ownerId, payload);
}

std::vector<Value> PushOutbox::sent(long long ownerId) const {
  std::lock_guard lock(mutex_);
  auto it = sent_.find(ownerId);
  return it == sent_.end() ? std::vector<Value>() : it->second;
}

void PushOutbox::clear() {
  std::lock_guard lock(mutex_);
  sent_.clear();
}

}  // namespace sandbox
