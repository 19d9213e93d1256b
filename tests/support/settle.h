#pragma once

#include "platform/foundation/run_loop.h"
#include "platform/net/http_client.h"

namespace testsupport {

// Turns the main loop until no request is in flight and nothing is left to run: every reply
// has been handled, and so has every request its handling started. Timers that are not due
// stay where they are (time does not move). False when that takes longer than the time-out.
inline bool settle(double realTimeoutSeconds = 30) {
  auto& loop = foundation::RunLoop::main();
  return loop.runUntil(
      [&loop] {
        while (loop.drain() > 0) {
        }
        // A request leaves the count only once its completion has run here.
        return net::HttpClient::shared().inFlight() == 0;
      },
      realTimeoutSeconds);
}

}  // namespace testsupport
