#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace net {

// Whether the network can be reached. The status starts unknown; the process entry, the shell and tests
// set it. The app treats every status other than notReachable as online.
class Reachability {
 public:
  enum class Status { unknown, notReachable, reachable };
  using Observer = std::function<void(Status)>;
  using ObserverId = uint64_t;

  static Reachability& shared();

  Status status() const { return status_.load(); }
  bool isReachable() const { return status() != Status::notReachable; }
  // Safe from any thread. When the status changes, every observer is called with the new status on
  // the main run loop's next turn (never inside this call); setting the same status notifies nobody.
  void setStatus(Status status);

  ObserverId addObserver(Observer observer);
  void removeObserver(ObserverId id);
  // Back to unknown, without observers (tests).
  void reset();

  static const char* nameOf(Status status);  // "unknown", "not reachable", "reachable"
  // Reads a name of nameOf() (also "offline"/"online"); false when the text names no status.
  static bool parse(const std::string& text, Status& status);

 private:
  std::atomic<Status> status_ = Status::unknown;
  mutable std::mutex mutex_;
  std::map<ObserverId, Observer> observers_;
  ObserverId nextId_ = 1;
};

}  // namespace net
