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
//
// Beside the status it holds the device's own network, as a person switches it off and on (the shell's
// `offline`, `online`). While it is off the transport fails every request at once as a request without
// a network fails (HttpClient), and the push client stops polling and holds what its poll under way
// brings (PushClient); the status is notReachable.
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

  // Switches the device's network (safe from any thread): the status becomes reachable or notReachable
  // with it, and every observer hears the switch on the main run loop's next turn, even when the status
  // was that already. Switching it to what it is does nothing.
  void setDeviceOnline(bool online);
  bool isDeviceOnline() const { return deviceOnline_.load(); }

  ObserverId addObserver(Observer observer);
  void removeObserver(ObserverId id);
  // Back to unknown with the device online, without observers (tests).
  void reset();

  static const char* nameOf(Status status);  // "unknown", "not reachable", "reachable"
  // Reads a name of nameOf() (also "offline"/"online"); false when the text names no status.
  static bool parse(const std::string& text, Status& status);

 private:
  // Tells every observer of the status, on the main run loop's next turn.
  void notify(Status status);

  std::atomic<Status> status_ = Status::unknown;
  std::atomic<bool> deviceOnline_ = true;
  mutable std::mutex mutex_;
  std::map<ObserverId, Observer> observers_;
  ObserverId nextId_ = 1;
};

}  // namespace net
