#pragma once

#include <condition_variable>
#include <mutex>

namespace testsupport {

// Holds a server's answers back: a handler that calls pass() waits there while the gate is held, so a
// test can act while a request is surely out, whatever the speed of the connection.
class AnswerGate {
 public:
  void hold() { set(true); }
  void release() { set(false); }
  void pass() {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [this] { return !held_; });
  }

 private:
  void set(bool held) {
    {
      std::lock_guard lock(mutex_);
      held_ = held;
    }
    released_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
};

}  // namespace testsupport
