/*
 * Invalidates a held timer and nulls the pointer, so repeat calls do nothing.
 */
#include "util/timers.h"

#include "platform/foundation/run_loop.h"

namespace tlvo {

void invalidate(std::shared_ptr<foundation::Timer>& timer) {
  if (!timer) return;
  timer->invalidate();
  timer = nullptr;
}

}  // namespace tlvo
