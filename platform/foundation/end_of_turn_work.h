#pragma once

#include <functional>
#include <memory>

namespace foundation {

// Work asked for any number of times during a turn of the main loop and done once, at the turn's
// end (RunLoop::atEndOfTurn): a search of a field's text after the keystrokes of the turn, say.
// Main thread only. Work asked for and not yet done is dropped with this object.
class EndOfTurnWork {
 public:
  explicit EndOfTurnWork(std::function<void()> work);
  EndOfTurnWork(const EndOfTurnWork&) = delete;
  EndOfTurnWork& operator=(const EndOfTurnWork&) = delete;
  void request();

 private:
  struct State {
    std::function<void()> work;
    std::weak_ptr<void> pending;  // while the loop holds the request
  };
  std::shared_ptr<State> state_;
};

}  // namespace foundation
