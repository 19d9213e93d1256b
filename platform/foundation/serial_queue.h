#pragma once

#include <any>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace foundation {

// A thread of its own that runs the jobs handed to it one at a time, in the order they came. Jobs run
// off the main thread: they must not touch what the main thread owns, and hand results back with
// RunLoop::main().post().
class SerialQueue {
 public:
  SerialQueue();
  // Runs what is still queued, then ends the thread.
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  // Queues the job and returns its ticket: 1, 2, 3 ... in the order jobs were queued. Safe from any
  // thread.
  uint64_t async(std::function<void()> job);
  // Blocks until the job of this ticket, and so every job queued before it, has run (at once for 0, or
  // when called on the queue's own thread).
  void waitFor(uint64_t ticket);
  // Blocks until every job queued so far has run.
  void waitUntilIdle();
  // The ticket of the last job that has run (0 before the first).
  uint64_t finished() const;
  bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void loop();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;
  uint64_t queued_ = 0;
  uint64_t finished_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

// Lets go of the value on a queue of its own, so that freeing a large value (a decoded reply and
// its records) costs the calling thread nothing. Only for values whose parts may be freed on any
// thread: nothing in it may hold the last reference to something of the main thread's.
void releaseInBackground(std::any value);

}  // namespace foundation
