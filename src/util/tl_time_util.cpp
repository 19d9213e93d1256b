/*
 * Turns server time texts into seconds since 1970, and into whole seconds elapsed up to the main
 * run loop's current time.
 */
#include "util/tl_time_util.h"

#include <cmath>

#include "platform/foundation/date_formatter.h"
#include "platform/foundation/run_loop.h"

namespace tlvo {

std::optional<double> TLTimeUtil::dateFromString(const std::string& text) {
  return foundation::parseDateTime(text);
}

long long TLTimeUtil::createTimeSinceNow(const std::string& text) {
  const auto date = dateFromString(text);
  if (!date) return 0;
  // Trunc cuts toward zero, so 90.7 seconds gives 90 and −2.5 gives −2.
  return static_cast<long long>(std::trunc(foundation::RunLoop::main().now() - *date));
}

}  // namespace tlvo
