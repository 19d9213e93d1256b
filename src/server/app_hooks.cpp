#include "server/app_hooks.h"

namespace tlvo {

// Returns the one process-wide AppHooks, made on first call, with every hook empty until it is
// set.
AppHooks& appHooks() {
  static AppHooks hooks;
  return hooks;
}

}  // namespace tlvo
