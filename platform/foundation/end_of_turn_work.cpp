#include "platform/foundation/end_of_turn_work.h"

#include "platform/foundation/run_loop.h"

namespace foundation {

EndOfTurnWork::EndOfTurnWork(std::function<void()> work) : state_(std::make_shared<State>()) {
  state_->work = std::move(work);
}

void EndOfTurnWork::request() {
  if (!state_->pending.expired()) return;
  // A request the loop drops (a reset) lets go of its token, so the next one is made again.
  auto token = std::make_shared<bool>();
  state_->pending = token;
  RunLoop::main().atEndOfTurn([state = std::weak_ptr<State>(state_), token] {
    auto alive = state.lock();
    if (!alive) return;
    alive->pending.reset();
    alive->work();
  });
}

}  // namespace foundation
