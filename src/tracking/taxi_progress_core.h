#pragma once

#include <optional>
#include <string>

#include "platform/foundation/value.h"
#include "platform/location/location.h"

namespace tlvo {

struct Order;

// What the taxi order in progress decides beyond the shared order-in-progress core: the driver
// card's stars and portrait, the texts of the coming driver, the ride's figures, and the requests
// of the ride detail and the cancel.
namespace taxi_progress {

inline constexpr const char* kStarLitImage = "scoreStarLight";
inline constexpr const char* kStarDarkImage = "scoreStarDark";
inline constexpr const char* kPortraitPlaceholder = "carProgressOrderImageUserDefaultIcon";
inline constexpr int kStarCount = 5;

// The settlement button's background, red, green and blue of 255.
struct Rgb {
  int r, g, b;
};
inline constexpr Rgb kSettlementOnColor{0, 174, 255};
inline constexpr Rgb kSettlementOffColor{229, 229, 229};

// The stars a rating lights: 0 below 0.5, 1 below 1.5, ... 5 from 4.5.
int litStars(double rating);
// The portrait's address: its text without trailing blanks; nothing without a portrait.
std::optional<std::string> portraitURL(const foundation::Value& portrait);
// "%.2f" of the estimate's distance (km).
std::string estimateDistanceText(const Order& order);
// The first route's distance in km ("%.2f" of metres / 1000) and time in minutes ("%.0f" of seconds / 60).
struct DriverDistance {
  std::string km;
  std::string minutes;
  bool operator==(const DriverDistance&) const = default;
};
DriverDistance driverDistanceTexts(double metres, double seconds);
// The driver's position as the order has it (the walker's latitude and longitude as doubles).
location::Coordinate2D driverPosition(const Order& order);

// "taxi/running-detail": "order_id" the order's id first (else order_id), as held; "longitude" and
// "latitude" the pick-up point written "%f". No identity.
foundation::Value rideDetailParams(const Order& order, location::Coordinate2D pickUp);
// The ride's figures from the reply's "data": distance "%.1f", time "%.1f", fare "%.2f"; an absent
// value reads 0.
struct RideFigures {
  std::string distance;
  std::string time;
  std::string fare;
  bool operator==(const RideFigures&) const = default;
};
RideFigures rideFigures(const foundation::Value& reply);
// A position event's distance, "%.2f".
std::string positionDistanceText(const foundation::Value& distance);

// "owner/order-terminated": "owner_id" and "token" as stored (left out when absent), "order_id" the
// order's order_id as held (its id when it has none), "remark". Nothing with neither id.
std::optional<foundation::Value> cancelParams(const Order& order, const foundation::Value& ownerId,
                                              const foundation::Value& token, const std::string& remark);

}  // namespace taxi_progress
}  // namespace tlvo
