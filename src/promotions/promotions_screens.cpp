#include "app/subsystem_screens.h"

namespace tlvo {

void registerPromotionsScreens() {}

}  // namespace tlvo
