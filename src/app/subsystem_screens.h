#pragma once

#include "account/account_screens.h"
#include "booking/booking_screens.h"
#include "payment/payment_screens.h"
#include "promotions/promotions_screens.h"
#include "tracking/tracking_screens.h"

namespace tlvo {

// Each subsystem registers the screens it has built with ui::ScreenRegistry. The launch calls
// them all before the pairs still missing become placeholders.
inline void registerSubsystemScreens() {
  registerBookingScreens();
  registerTrackingScreens();
  registerPaymentScreens();
  registerPromotionsScreens();
  registerAccountScreens();
}

}  // namespace tlvo
