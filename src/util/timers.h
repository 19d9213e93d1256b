#pragma once

#include <memory>

namespace foundation {
class Timer;
}  // namespace foundation

namespace tlvo {

// Stops the timer, if there is one, and lets go of it (null afterwards).
void invalidate(std::shared_ptr<foundation::Timer>& timer);

}  // namespace tlvo
