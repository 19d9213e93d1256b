/*
 * Static accessors only: callers get fresh colour and font values each call, with no shared state.
 */
#pragma once

#include "platform/ui/geometry.h"

namespace tlvo {

// The app's default colour and fonts.
class KivoStyleGuide {
 public:
  static ui::Color colorDefault();  // 255, 156, 62
  static ui::Font fontRegularLight();
  static ui::Font fontRegular();
  static ui::Font fontRegular(double size);
  static ui::Font fontRegularBold();
  static ui::Font fontRegularBold(double size);
  static ui::Font fontSemiBold();
  static ui::Font fontSemiBold(double size);
  static ui::Font fontButtonBold();
  static ui::Font fontLarge();
};

}  // namespace tlvo
