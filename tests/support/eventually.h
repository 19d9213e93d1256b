#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// Whether the condition comes to hold while other threads work, looked at again after each yield of
// the processor, or after `between` when a look costs a request; a minute is a give-up bound for a
// broken build, not a speed any machine must reach.
inline bool eventually(const std::function<bool()>& holds,
                       std::chrono::seconds giveUp = std::chrono::seconds(60),
                       std::chrono::milliseconds between = std::chrono::milliseconds(0)) {
  const auto deadline = std::chrono::steady_clock::now() + giveUp;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (between.count() > 0)
      std::this_thread::sleep_for(between);
    else
      std::this_thread::yield();
  }
  return true;
}

}  // namespace testsupport
