#include "booking/cargo_fare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using foundation::Value;
namespace fare = tlvo::cargo_fare;

// A leg is narrowed to a float before its two decimals are taken, so the float's error decides
// which way a half cent goes.
TEST(CargoFare, LegCountsItsFloatRoundedToTwoDecimals) {
  struct Case {
    double metres;
    double km;
  };
  const std::vector<Case> cases = {
      {2005, 2.01},  // 2.005 as a float lies just above
      {1005, 1.00},  // 1.005 as a float lies just below
      {2004, 2.00}, {3996, 4.00}, {0, 0}, {12345.6, 12.35},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(fare::legKilometres(c.metres), c.km) << c.metres;
}

// From the measured legs (metres) and the tariff texts to the total and its distance part, as
// the estimate screen prints them.
TEST(CargoFare, EstimateFromLegsAndTariff) {
  struct Case {
    const char* what;
    std::vector<double> legMetres;
    Value perKilometre;
    Value base;
    long long tip;
    const char* total;
    const char* distancePart;
  };
  const std::vector<Case> cases = {
      {"legs summing to exactly 5 km", {1700, 3300}, "3", "30", 10, "40.00元", "0.00元"},
      {"just under 5 km", {4990}, "3", "30", 0, "30.00元", "0.00元"},
      {"2.004 + 3.996 km count 2.00 + 4.00", {2004, 3996}, "3", "30", 10, "43.00元", "3.00元"},
      {"a fused multiply-add would print 34.45", {5810}, "5.5", "30", 0, "34.46元", "4.46元"},
      {"a tiny negative distance part", {3000}, "3", "10.10", 25, "35.10元", "-0.00元"},
      {"an empty tariff reads 0", {8000}, "", "30", 5, "35.00元", "0.00元"},
      {"a tariff that is no number reads 0", {8000}, "abc", "30", 5, "35.00元", "0.00元"},
      {"a tariff sent as a number", {7000}, 2.5, 20, 0, "25.00元", "5.00元"},
      {"no legs", {}, "3", "30", 0, "30.00元", "0.00元"},
  };
  for (const auto& c : cases) {
    std::vector<double> legs;
    for (double m : c.legMetres) legs.push_back(fare::legKilometres(m));
    const float base = fare::floatReading(c.base);
    const float total =
        fare::estimate(fare::distanceOf(legs), fare::floatReading(c.perKilometre), base, c.tip);
    EXPECT_EQ(fare::yuanText(total), c.total) << c.what;
    EXPECT_EQ(fare::yuanText(fare::distancePart(total, base, c.tip)), c.distancePart) << c.what;
  }
}

// The distance part the estimate screen sends: a tip of 20 and a total of 80.5 on a base of 30.
TEST(CargoFare, DistancePartOfAGivenTotal) {
  EXPECT_EQ(fare::yuanText(fare::distancePart(80.5f, 30.0f, 20)), "30.50元");
}

// The single-destination form counts the route's metres / 1000 as a float, not rounded to two
// decimals as a cargo leg is: the float's own digits make the total, printed as the app prints a
// float.
TEST(CargoFare, SingleDestinationEstimateFromMetres) {
  struct Case {
    const char* what;
    double metres;
    float perKilometre, base, tip;
    const char* total;
  };
  const std::vector<Case> cases = {
      {"12.34 km, 2 per km, base 30, tip 20", 12340, 2, 30, 20, "64.68"},
      {"exactly 5 km", 5000, 2, 30, 20, "50"},
      {"5000.0001 m narrows to 5 km", 5000.0001, 2, 30, 20, "50"},
      {"half a metre more is charged", 5000.5, 2, 30, 20, "50.001"},
      {"a leg would count 12.35 km, the float does not", 12345.6, 2, 30, 0, "44.6912"},
      {"under 5 km", 300, 2, 30, 80, "110"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(
        foundation::formatNumber(fare::singleDestinationEstimate(c.metres, c.perKilometre, c.base, c.tip)),
        c.total)
        << c.what;
}

}  // namespace
