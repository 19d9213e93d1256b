#pragma once

namespace tlvo {

// Registers the booking screens with ui::ScreenRegistry: by storyboard name and identifier and,
// for screens made with a plain constructor, by class name.
void registerBookingScreens();

}  // namespace tlvo
