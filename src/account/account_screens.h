#pragma once

namespace tlvo {

// Registers the account screens with ui::ScreenRegistry: by storyboard name and identifier and,
// for screens made with a plain constructor, by class name.
void registerAccountScreens();

}  // namespace tlvo
