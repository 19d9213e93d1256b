/*
 * Registers a placeholder for each storyboard screen in kAll and each plain class in kPlainClasses
 * that the shared registry lacks, leaving existing entries untouched.
 */
#include "tracking/storyboard_screen_ids.h"

#include "platform/ui/screen_registry.h"

namespace tlvo {

void StoryboardScreenIds::registerPlaceholders() {
  auto& registry = ui::ScreenRegistry::shared();
  for (const auto& pair : kAll)
    if (!registry.hasScreen(pair.storyboard, pair.identifier))
      registry.registerPlaceholder(pair.storyboard, pair.identifier);
  for (const char* className : kPlainClasses)
    if (!registry.hasClass(className)) registry.registerClassPlaceholder(className);
}

}  // namespace tlvo
