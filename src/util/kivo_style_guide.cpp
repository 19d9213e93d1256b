/*
 * Gives the app's shared look as fixed values: one default colour and a set of named fonts. The
 * size-less variants use 13 points, and the button and large fonts have their own fixed sizes.
 */
#include "util/kivo_style_guide.h"

namespace tlvo {

ui::Color KivoStyleGuide::colorDefault() {
  // Byte channels 255, 156, 62 are scaled to fractions and drawn fully opaque.
  return ui::Color::rgb(255 / 255.0, 156 / 255.0, 62 / 255.0, 1);
}
ui::Font KivoStyleGuide::fontRegularLight() {
  return ui::Font::named("OpenSans-Light", 13);
}
ui::Font KivoStyleGuide::fontRegular() {
  // Size-less variants forward to the sized ones at 13 points.
  return fontRegular(13);
}
ui::Font KivoStyleGuide::fontRegular(double size) {
  return ui::Font::named("Open Sans", size);
}
ui::Font KivoStyleGuide::fontRegularBold() {
  return fontRegularBold(13);
}
ui::Font KivoStyleGuide::fontRegularBold(double size) {
  return ui::Font::named("OpenSans-Bold", size);
}
ui::Font KivoStyleGuide::fontSemiBold() {
  return fontSemiBold(13);
}
ui::Font KivoStyleGuide::fontSemiBold(double size) {
  return ui::Font::named("OpenSans-Semibold", size);
}
ui::Font KivoStyleGuide::fontButtonBold() {
  return ui::Font::named("HelveticaNeue-Bold", 18);
}
ui::Font KivoStyleGuide::fontLarge() {
  return ui::Font::named("HelveticaNeue", 21);
}

}  // namespace tlvo
