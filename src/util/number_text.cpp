/*
 * Formats a number with a fixed count of decimals using printf rules.
 */
#include "util/number_text.h"

#include <cstdio>

namespace tlvo {

std::string fixedText(int decimals, double value) {
  char text[512];
  // Output beyond 511 characters is cut off by snprintf.
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace tlvo
