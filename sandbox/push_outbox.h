#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace sandbox {

// The remote notifications the sandbox sends to its customers. Each payload is kept per customer id, in
// order, and handed to the listener, which delivers it (or not). Safe from any thread; the listener is
// called on the sending thread, outside the outbox's lock.
//
// Payload: {"aps": {"alert": text, "sound": "default"},
//           "taluvo-content": {"msgCode": code, "msgContent": {...}, "time": "yyyy-MM-dd HH:mm:ss"}}
class PushOutbox {
 public:
  using Listener = std::function<void(long long ownerId, const foundation::Value& payload)>;

  static foundation::Value payload(int msgCode, foundation::Value msgContent, const std::string& time);

  void setListener(Listener listener);
  void send(long long ownerId, foundation::Value payload);
  std::vector<foundation::Value> sent(long long ownerId) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::map<long long, std::vector<foundation::Value>> sent_;
  Listener listener_;
};

}  // namespace sandbox
