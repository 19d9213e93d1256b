#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/foundation/value.h"

namespace foundation {

// The identity of an object, compared by address and never dereferenced. Made from a
// pointer or a shared_ptr; for a polymorphic class the address is that of the whole object,
// so a base-class pointer and the object's own pointer name the same object.
class ObjectId {
 public:
  constexpr ObjectId() = default;
  constexpr ObjectId(std::nullptr_t) {}
  template <class T>
  ObjectId(const T* p) : address_(identity(p)) {}
  template <class T>
  ObjectId(const std::shared_ptr<T>& p) : address_(identity(p.get())) {}

  const void* address() const { return address_; }
  explicit operator bool() const { return address_ != nullptr; }
  friend bool operator==(ObjectId a, ObjectId b) { return a.address_ == b.address_; }

 private:
  template <class T>
  static const void* identity(const T* p) {
    if constexpr (std::is_polymorphic_v<T>) {
      return p ? dynamic_cast<const void*>(p) : nullptr;
    } else {
      return p;
    }
  }
  const void* address_ = nullptr;
};

struct Notification {
  std::string name;
  ObjectId sender;  // who posted it; null when nobody in particular
  Value userInfo;   // null when the post carries none
};

// One registration, for removing just that one.
struct ObserverToken {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

// Synchronous notifications by name. post() calls, on the calling thread and before it
// returns, every observer registered for the name (and for the sender, or for any sender),
// in the order they registered. Observers may add, remove and post while being called: an
// observer removed during a post is not called by it afterwards, and one added during a
// post is called from the next post on.
class NotificationCenter {
 public:
  using Callback = std::function<void(const Notification&)>;

  static NotificationCenter& defaultCenter();

  NotificationCenter() = default;
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // Observes name from sender (null: from any sender) on behalf of owner, which is neither
  // kept alive nor checked: it must remove its registrations before it goes (a destructor
  // calling removeObserver(this) is enough).
  ObserverToken addObserver(ObjectId owner, const std::string& name, ObjectId sender, Callback callback);

  // Observes on behalf of an object held weakly: once it is gone its registrations are
  // dropped and never called. The action is a member function of T taking the notification,
  // or a callable taking (T&, const Notification&); it must not hold the observer strongly.
  // The observer is kept alive while it is being called.
  template <class T, class Action>
  ObserverToken addObserver(const std::shared_ptr<T>& observer, const std::string& name, ObjectId sender,
                            Action action) {
    return addObserver(std::weak_ptr<T>(observer), name, sender, std::move(action));
  }
  template <class T, class Action>
  ObserverToken addObserver(const std::weak_ptr<T>& observer, const std::string& name, ObjectId sender,
                            Action action) {
    std::shared_ptr<T> strong = observer.lock();
    if (!strong) return {};
    Delivery deliver = [observer, action = std::move(action)](const Notification& n) {
      std::shared_ptr<T> alive = observer.lock();
      if (!alive) return false;
      std::invoke(action, *alive, n);
      return true;
    };
    return add(ObjectId(strong), name, sender, std::move(deliver), std::weak_ptr<const void>(strong));
  }

  void removeObserver(ObserverToken token);
  // Every registration of the owner.
  void removeObserver(ObjectId owner);
  // The owner's registrations for name; with a sender only those for that sender.
  void removeObserver(ObjectId owner, const std::string& name, ObjectId sender = nullptr);

  void post(const std::string& name, ObjectId sender = nullptr, Value userInfo = Value());

  // Registrations whose observer is still there (diagnostics and tests).
  size_t observerCount() const;
  // Drops every registration (between tests).
  void removeAllObservers();

 private:
  // Returns false when its observer is gone.
  using Delivery = std::function<bool(const Notification&)>;
  struct Registration {
    uint64_t id;
    const void* owner;
    std::string name;
    const void* sender;
    Delivery deliver;
    std::optional<std::weak_ptr<const void>> watched;  // a weakly held observer
    std::atomic<bool> removed = false;

    bool live() const { return !removed && !(watched && watched->expired()); }
  };

  ObserverToken add(ObjectId owner, const std::string& name, ObjectId sender, Delivery deliver,
                    std::optional<std::weak_ptr<const void>> watched = std::nullopt);
  template <class Match>
  void removeWhere(Match match);
  // Moves the registrations that are no longer live out of the list (under the lock).
  void prune(std::vector<std::shared_ptr<Registration>>& dropped);

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Registration>> registrations_;
  uint64_t nextId_ = 1;
};

}  // namespace foundation
