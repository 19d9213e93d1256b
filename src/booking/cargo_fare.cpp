/*
 * Prices a cargo order in single-precision steps. Each leg's metres are rounded to two-decimal
 * kilometres by printing and reading back, the legs are summed as doubles, and the estimate and
 * its distance part are built one float operation at a time.
 */
#include "booking/cargo_fare.h"

#include <cstdio>
#include <cstdlib>

namespace tlvo::cargo_fare {

double legKilometres(double metres) {
  const float km = static_cast<float>(metres / 1000);
  char text[64];
  std::snprintf(text, sizeof text, "%.2lf", static_cast<double>(km));
  return std::strtod(text, nullptr);
}

double distanceOf(const std::vector<double>& legs) {
  double sum = 0;
  for (double leg : legs) sum += leg;
  return sum;
}

float floatReading(const foundation::Value& value) {
  return static_cast<float>(foundation::numberOf(value));
}

float estimate(double distance, float perKilometre, float base, long long tip) {
  const float d = static_cast<float>(distance);
  const float t = static_cast<float>(tip);
  // Exactly 5 km or less charges base plus tip only. Example: d 7.5, 2 per km, base 30 and tip 20
  // give 2.5 × 2 + 30 + 20 = 55.
  if (d > kIncludedKilometres) {
    const float beyond = d - kIncludedKilometres;
    const float distancePrice = beyond * perKilometre;
    const float withBase = distancePrice + base;
    return withBase + t;
  }
  return base + t;
}

float distancePart(float total, float base, long long tip) {
  // Subtracting base first and tip second, each rounded to float, is the order the estimate's
  // parts are undone in.
  const float withoutBase = total - base;
  return withoutBase - static_cast<float>(tip);
}

std::string yuanText(double amount) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2lf元", amount);
  return text;
}

}  // namespace tlvo::cargo_fare
