/*
 * Holds the network status and the device-online flag in atomics, and fans changes out to
 * observers registered under rising ids. Each change posts one task to the main run loop. That
 * task copies the observer map under the mutex and calls the copies outside it, so an observer may
 * add or remove observers while being called.
 */
#include "platform/net/reachability.h"

#include <vector>

#include "platform/foundation/run_loop.h"

namespace net {

Reachability& Reachability::shared() {
  static Reachability reachability;
  return reachability;
}

void Reachability::setStatus(Status status) {
  // exchange reads and replaces in one atomic step, so two threads setting the same new status
  // produce one notification.
  if (status_.exchange(status) == status) return;
  notify(status);
}

void Reachability::setDeviceOnline(bool online) {
  if (deviceOnline_.exchange(online) == online) return;
  const Status status = online ? Status::reachable : Status::notReachable;
  // Stored without comparing, and notified unconditionally, so observers hear the switch even when
  // the status already matched.
  status_ = status;
  notify(status);
}

void Reachability::notify(Status status) {
  // The map is copied when the task runs, not when it is posted, so observers removed or cleared
  // by reset() before then are not called.
  foundation::RunLoop::main().post([this, status] {
    std::vector<Observer> observers;
    {
      std::lock_guard lock(mutex_);
      for (const auto& [id, observer] : observers_) observers.push_back(observer);
    }
    for (const auto& observer : observers) observer(status);
  });
}

Reachability::ObserverId Reachability::addObserver(Observer observer) {
  std::lock_guard lock(mutex_);
  // Ids start at 1 and only increase, so 0 never names an observer and can serve as "none".
  ObserverId id = nextId_++;
  observers_[id] = std::move(observer);
  return id;
}

void Reachability::removeObserver(ObserverId id) {
  std::lock_guard lock(mutex_);
  observers_.erase(id);
}

void Reachability::reset() {
  std::lock_guard lock(mutex_);
  observers_.clear();
  status_ = Status::unknown;
  deviceOnline_ = true;
}

const char* Reachability::nameOf(Status status) {
  switch (status) {
    case Status::notReachable:
      return "not reachable";
    case Status::reachable:
      return "reachable";
    case Status::unknown:
      break;
  }
  return "unknown";
}

// On false, status is left as it was.
bool Reachability::parse(const std::string& text, Status& status) {
  if (text == "unknown") {
    status = Status::unknown;
  } else if (text == "not reachable" || text == "offline") {
    status = Status::notReachable;
  } else if (text == "reachable" || text == "online") {
    status = Status::reachable;
  } else {
    return false;
  }
  return true;
}

}  // namespace net
