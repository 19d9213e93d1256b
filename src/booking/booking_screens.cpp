#include "app/subsystem_screens.h"

namespace tlvo {

void registerBookingScreens() {}

}  // namespace tlvo
