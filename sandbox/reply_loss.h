#pragma once

#include <mutex>
#include <set>
#include <string>

namespace sandbox {

// Replies the sandbox loses on purpose, for tests (armed through the admin control "lose-reply"): the
// next request on an armed path is handled as ever, then its connection is closed before the reply's
// body, so the caller cannot tell whether the request acted. Paths without their leading "/".
// Any thread.
class ReplyLoss {
 public:
  void arm(const std::string& path);
  // Whether this request's reply is lost; the path is disarmed by it.
  bool take(const std::string& path);

 private:
  std::mutex mutex_;
  std::multiset<std::string> armed_;
};

}  // namespace sandbox
