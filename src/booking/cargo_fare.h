#pragma once

#include <string>
#include <vector>

#include "platform/foundation/value.h"

// The price of a cargo order from its measured legs and the car type's tariff. Every step runs
// in single precision, one operation at a time, as the order's amounts are held; this file is
// compiled without floating-point contraction, since a fused multiply-add moves a cent.
namespace tlvo::cargo_fare {

// The distance included in the base price, whatever the car type's own figure.
inline constexpr float kIncludedKilometres = 5.0f;

// A leg's length as counted: metres / 1000 narrowed to a float, printed with two decimals and
// read back as a double (2005 m counts 2.01 km, 1005 m counts 1.00 km).
double legKilometres(double metres);
// The order's distance: the double sum of the counted legs, in order.
double distanceOf(const std::vector<double>& legKilometres);
// The float reading of a tariff value: a number as it is, a text by its leading number ("" and
// "abc" read 0).
float floatReading(const foundation::Value& value);
// The estimate: beyond 5 km, (d - 5) x price per km + base + tip; otherwise base + tip.
float estimate(double distance, float perKilometre, float base, long long tip);
// The distance part of an estimate: (total - base) - tip, in single precision (a tiny negative
// is possible and kept).
float distancePart(float total, float base, long long tip);
// "%.2lf元".
std::string yuanText(double amount);

}  // namespace tlvo::cargo_fare
