/*
 * Keeps registrations as shared pointers in one vector under a mutex. post copies the matching
 * live registrations under the lock and calls them after releasing it, so observers can add,
 * remove or post while being called. Removal only flags a registration; prune, run by add and
 * removeWhere, moves flagged and expired ones into a local vector declared before the lock, so
 * they are destroyed after it is released.
 */
#include "platform/foundation/notification_center.h"

#include <algorithm>
#include <iterator>

namespace foundation {

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter center;
  return center;
}

ObserverToken NotificationCenter::addObserver(ObjectId owner, const std::string& name, ObjectId sender,
                                              Callback callback) {
  // An empty callback registers nothing and returns the null token.
  if (!callback) return {};
  // Delivery always reports success, so a plain callback stays until it is removed.
  return add(owner, name, sender, [callback = std::move(callback)](const Notification& n) {
    callback(n);
    return true;
  });
}

ObserverToken NotificationCenter::add(ObjectId owner, const std::string& name, ObjectId sender,
                                      Delivery deliver, std::optional<std::weak_ptr<const void>> watched) {
  auto registration = std::make_shared<Registration>();
  registration->owner = owner.address();
  registration->name = name;
  registration->sender = sender.address();
  registration->deliver = std::move(deliver);
  registration->watched = std::move(watched);
  std::vector<std::shared_ptr<Registration>> dropped;  // released after the lock
  std::lock_guard lock(mutex_);
  // Ids start at 1, which keeps 0 as the null token.
  registration->id = nextId_++;
  prune(dropped);
  registrations_.push_back(registration);
  return ObserverToken{registration->id};
}

template <class Match>
void NotificationCenter::removeWhere(Match match) {
  std::vector<std::shared_ptr<Registration>> dropped;  // released after the lock
  std::lock_guard lock(mutex_);
  for (auto& r : registrations_) {
    if (match(*r)) {
      // removed is atomic because a post may read it while delivering outside the lock.
      r->removed = true;
    }
  }
  prune(dropped);
}

void NotificationCenter::prune(std::vector<std::shared_ptr<Registration>>& dropped) {
  // stable_partition keeps the live registrations in registration order, which post relies on to
  // call observers in that order.
  auto gone = std::stable_partition(registrations_.begin(), registrations_.end(),
                                    [](const auto& r) { return r->live(); });
  std::move(gone, registrations_.end(), std::back_inserter(dropped));
  registrations_.erase(gone, registrations_.end());
}

void NotificationCenter::removeObserver(ObserverToken token) {
  // The null token matches nothing.
  if (!token) return;
  removeWhere([&](const Registration& r) { return r.id == token.id; });
}

void NotificationCenter::removeObserver(ObjectId owner) {
  removeWhere([&](const Registration& r) { return r.owner == owner.address(); });
}

void NotificationCenter::removeObserver(ObjectId owner, const std::string& name, ObjectId sender) {
  removeWhere([&](const Registration& r) {
    // A null sender argument matches the owner's registrations for every sender.
    return r.owner == owner.address() && r.name == name && (!sender || r.sender == sender.address());
  });
}

void NotificationCenter::post(const std::string& name, ObjectId sender, Value userInfo) {
  Notification notification{name, sender, std::move(userInfo)};
  std::vector<std::shared_ptr<Registration>> targets;
  {
    std::lock_guard lock(mutex_);
    for (const auto& r : registrations_) {
      // A registration made with no sender receives posts from any sender.
      if (r->live() && r->name == name && (!r->sender || r->sender == sender.address())) targets.push_back(r);
    }
  }
  for (const auto& r : targets) {
    // live() is checked again at delivery, so a registration removed by an earlier observer of
    // this post is skipped; a weak observer found gone is flagged and pruned at the next add or
    // removal.
    if (r->live() && !r->deliver(notification)) r->removed = true;
  }
}

size_t NotificationCenter::observerCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(
      std::count_if(registrations_.begin(), registrations_.end(), [](const auto& r) { return r->live(); }));
}

void NotificationCenter::removeAllObservers() {
  // Every registration is flagged and pruned in one pass under the lock.
  removeWhere([](const Registration&) { return true; });
}

}  // namespace foundation
