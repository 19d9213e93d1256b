#pragma once

#include <string>

namespace tlvo {

// A number as "%.Nf" writes it: `decimals` digits after the point, rounded.
std::string fixedText(int decimals, double value);

}  // namespace tlvo
