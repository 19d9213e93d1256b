#include "app/subsystem_screens.h"

namespace tlvo {

void registerTrackingScreens() {}

}  // namespace tlvo
