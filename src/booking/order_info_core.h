#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/location/location.h"

namespace tlvo {

struct Order;
struct WalkerType;

// One stop of a cargo order: the place and its receiver, every value a text. Coordinates are
// "%f" texts; a stop without a place yet has "0.000000" in both.
struct CargoStop {
  std::string address;
  std::string starting_latitude;
  std::string starting_longitude;
  std::string name;
  std::string phone;
  bool operator==(const CargoStop&) const = default;
};

// What the cargo order form decides: its stops, the tip, the completeness check, the order it
// fills in, and the chain of leg measurements that ends in the estimate.
namespace order_info {

inline constexpr const char* kIncompleteMessage = "请把送货信息填写完整！";
inline constexpr const char* kMeasuringText = "正在计算距离。。。。";
// The most stops an order holds; the add button hides when the list reaches it.
inline constexpr int kMostStops = 11;

CargoStop makeStop(const std::string& address, location::Coordinate2D coordinate, const std::string& name,
                   const std::string& phone);
// The stop's coordinate, its texts read as doubles.
location::Coordinate2D coordinateOf(const CargoStop& stop);

// The first stops: the pick-up point (with the customer's name and phone when logged in; a
// missing preference reads "") and an empty destination.
std::vector<CargoStop> initialStops(const std::string& startAddress, location::Coordinate2D startCoordinate,
                                    bool loggedIn, const std::optional<std::string>& name,
                                    const std::optional<std::string>& phone);

// Adds a stop just before the last one (appends while there is at most one). Returns whether
// the add button hides now (the list has reached kMostStops).
bool addStop(std::vector<CargoStop>& stops, CargoStop stop);
// Only the stops on the way can be removed, never the first or the last.
bool canDelete(int row, int stopCount);
// Removes the stop when it may be removed. Returns whether the add button shows again (10 stops
// or fewer); nullopt when nothing was removed.
std::optional<bool> deleteStop(std::vector<CargoStop>& stops, int row);

// The second line of a stop row: "%@  %@" (two blanks) of name and phone when both are there,
// else the one that is, else "".
std::string nameAndPhone(const CargoStop& stop);

// The tip picker's rows: "0元", "5元" ... "100元".
std::vector<std::string> tipRows();
// The tip of the tip field's text: its integer value with every "元" removed; nullopt for an
// empty text (the tip stays as it was).
std::optional<long long> tipOf(const std::string& tipText);

// Every stop has an address, both coordinates, a name and a phone.
bool stopsComplete(const std::vector<CargoStop>& stops);

// The order the form fills in: the pick-up coordinate narrowed to floats, the car type's id, no
// tip, the base price and (as "distance_cost") the price per kilometre, both read as floats.
std::shared_ptr<Order> newOrder(const WalkerType& walkerType, location::Coordinate2D startCoordinate);

// When the pick-up stop's coordinate texts differ from those it was made with (the customer moved
// it in the stop editor), the order's starting coordinate follows the stop: the new point, each
// part narrowed to a float. nullopt when the stop is where it started.
std::optional<location::Coordinate2D> movedPickUp(const CargoStop& pickUp, const CargoStop& asMade);

// One measuring run: the legs from stop i to stop i+1, strictly one after another.
class LegRun {
 public:
  // A new run over the stops: legs, distance and travel time start from nothing.
  void start(int stopCount);
  // The leg to measure next (its first stop's index); nullopt when every leg is measured.
  std::optional<int> nextLeg() const;
  // A measured leg: its route's metres and expected seconds. The counted kilometres are kept
  // (two decimals) and added to the distance.
  void legMeasured(double metres, double seconds);
  bool finished() const { return !nextLeg(); }

  double distance() const;  // km, the sum of the counted legs (cargo_fare::distanceOf)
  double expectedTravelTime() const { return travelTime_; }
  // The legs as "%f" texts, in order.
  std::vector<std::string> distanceTexts() const;

 private:
  int stopCount_ = 0;
  std::vector<double> legKilometres_;
  double travelTime_ = 0;
};

// The order at OK, before the first leg: payment mode 2 (before the trip), the tip when the
// field has one, no distance yet, and the moved pick-up point when there is one.
void startRun(Order& order, std::optional<long long> tip, std::optional<location::Coordinate2D> movedPickUp);
// The order once every leg is measured: the distance (double) and the estimate (float).
void finishRun(Order& order, const WalkerType& walkerType, double distance);

// "网络出错：%@" with the directions error's failure reason.
std::string directionsErrorText(const std::string& failureReason);

}  // namespace order_info
}  // namespace tlvo
