#pragma once

namespace tlvo {

// Registers the promotions screens with ui::ScreenRegistry: by storyboard name and identifier and,
// for screens made with a plain constructor, by class name.
void registerPromotionsScreens();

}  // namespace tlvo
