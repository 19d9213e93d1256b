/*
 * Armed paths sit in a multiset, so a path armed twice loses its next two replies; each take
 * removes one copy.
 */
#include "sandbox/reply_loss.h"

namespace sandbox {

void ReplyLoss::arm(const std::string& path) {
  std::lock_guard lock(mutex_);
  armed_.insert(path);
}

bool ReplyLoss::take(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto it = armed_.find(path);
  if (it == armed_.end()) return false;
  armed_.erase(it);
  return true;
}

}  // namespace sandbox
