#pragma once

// The ICU zone behind a foundation::TimeZone; only the foundation's own sources include this.

#include <memory>
#include <string>

#include <unicode/timezone.h>

#include "platform/foundation/time_zone.h"

namespace foundation {

struct TimeZone::Rules {
  std::string name;
  std::unique_ptr<const icu::TimeZone> zone;
};

}  // namespace foundation
