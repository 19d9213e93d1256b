#include "app/subsystem_screens.h"

namespace tlvo {

void registerAccountScreens() {}

}  // namespace tlvo
