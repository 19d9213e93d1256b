#include "app/subsystem_screens.h"

namespace tlvo {

void registerPaymentScreens() {}

}  // namespace tlvo
