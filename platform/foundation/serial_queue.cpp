/*
 * One worker thread takes jobs from a locked deque in order; async() numbers each job, the thread
 * counts finished jobs, and waitFor() blocks on the shared condition until that count reaches a
 * ticket.
 */
#include "platform/foundation/serial_queue.h"

namespace foundation {

// thread_ is declared last, so the mutex, the condition and the deque exist before loop() starts
// on the new thread.
SerialQueue::SerialQueue() : thread_([this] { loop(); }) {}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

uint64_t SerialQueue::async(std::function<void()> job) {
  uint64_t ticket;
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    ticket = ++queued_;
  }
  changed_.notify_all();
  return ticket;
}

void SerialQueue::waitFor(uint64_t ticket) {
  // A job waiting on its own queue would never see its ticket finish, so such a call returns at
  // once.
  if (isCurrent()) return;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return finished_ >= ticket; });
}

void SerialQueue::waitUntilIdle() {
  uint64_t last;
  {
    std::lock_guard lock(mutex_);
    last = queued_;
  }
  waitFor(last);
}

uint64_t SerialQueue::finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

void releaseInBackground(std::any value) {
  static SerialQueue releases;
  auto held = std::make_shared<std::any>(std::move(value));
  // The value sits behind a shared_ptr, so copying the std::function never copies it; the reset
  // frees it on the queue's thread.
  releases.async([held = std::move(held)]() mutable { held.reset(); });
}

void SerialQueue::loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, with nothing left to run
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    job = nullptr;  // what it held goes before the job counts as run
    lock.lock();
    ++finished_;
    changed_.notify_all();
  }
}

}  // namespace foundation
