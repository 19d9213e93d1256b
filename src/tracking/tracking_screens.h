#pragma once

namespace tlvo {

// Registers the tracking screens with ui::ScreenRegistry: by storyboard name and identifier and,
// for screens made with a plain constructor, by class name.
void registerTrackingScreens();

}  // namespace tlvo
