#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace ui {

// Target-action lists of controls, gestures and bar button items; Args are what an action
// gets besides its sender (a control's actions get the touch). A target is held weakly,
// as the platform does: an action whose target is gone is skipped, and a live target is kept
// alive for the length of its call. Screens pass themselves (weak_from_this()) as target and
// capture `this` in the action. Actions added without target always run.
template <class Sender, class... Args>
class ActionList {
 public:
  using Action = std::function<void(Sender&, Args...)>;

  void add(std::weak_ptr<const void> target, Action action, unsigned events = ~0u) {
    entries_.push_back({std::move(target), true, std::move(action), events});
  }
  void addUntargeted(Action action, unsigned events = ~0u) {
    entries_.push_back({{}, false, std::move(action), events});
  }
  void clear() { entries_.clear(); }
  bool empty() const { return entries_.empty(); }
  bool has(unsigned events) const {
    for (const auto& e : entries_)
      if (e.events & events) return true;
    return false;
  }

  // Runs the actions registered for any of the events, in the order they were added.
  void send(Sender& sender, unsigned events, Args... args) const {
    auto entries = entries_;  // an action may add or remove actions
    for (const auto& e : entries) {
      if (!(e.events & events)) continue;
      std::shared_ptr<const void> keep;
      if (e.targeted && !(keep = e.target.lock())) continue;
      e.action(sender, args...);
    }
  }

 private:
  struct Entry {
    std::weak_ptr<const void> target;
    bool targeted;
    Action action;
    unsigned events;
  };
  std::vector<Entry> entries_;
};

// Calls a member of a weakly held delegate, keeping it alive during the call; nothing when
// the delegate is gone.
template <class D, class F>
void callDelegate(const std::weak_ptr<D>& delegate, F&& f) {
  if (auto d = delegate.lock()) f(*d);
}

}  // namespace ui
