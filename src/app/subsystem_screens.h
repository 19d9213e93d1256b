#pragma once

namespace tlvo {

// Each subsystem registers the screens it has built with ui::ScreenRegistry, by storyboard
// name and identifier and, for screens made with a plain constructor, by class name. The
// launch calls them all before the pairs still missing become placeholders.
void registerBookingScreens();
void registerTrackingScreens();
void registerPaymentScreens();
void registerPromotionsScreens();
void registerAccountScreens();

inline void registerSubsystemScreens() {
  registerBookingScreens();
  registerTrackingScreens();
  registerPaymentScreens();
  registerPromotionsScreens();
  registerAccountScreens();
}

}  // namespace tlvo
