/*
 * Pure functions that turn placemark dictionaries, car-type records, server errors and order lists
 * into the home map's texts and choices. None of them keeps state: each reads only its arguments
 * and returns a fresh value. Address texts are read from the placemark dictionary through
 * foundation::valueAt and textOf. Error and reply checks map onto the small enums the screen
 * switches on. The selected type is a 1-based index into the car-type list.
 */
#include "booking/order_map_core.h"

#include "model/order.h"
#include "model/walker_type.h"
#include "store/tl_car_type_util.h"

namespace tlvo::order_map {

namespace {

// Yields nullopt both for a missing key and for a value that is not a string, so callers need only
// one check.
std::optional<std::string> textAt(const foundation::Value& dict, const char* key) {
  const auto& v = foundation::valueAt(dict, key);
  if (!v.is_string()) return std::nullopt;
  return v.get<std::string>();
}

// An empty part would never advance the search (find returns the same place and erase removes
// nothing), hence the early return. The next search restarts at the erase point because the erase
// has shifted the rest left: removing "ab" from "aabb" gives "ab", not "".
void removeAll(std::string& text, const std::string& part) {
  if (part.empty()) return;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
    text.erase(at, part.size());
}

}  // namespace

std::string firstAddress(const foundation::Value& addressDictionary) {
  return foundation::textOf(foundation::valueAt(addressDictionary, "Name")) +
         foundation::textOf(foundation::valueAt(addressDictionary, "Street"));
}

std::optional<std::string> addressLine(const foundation::Value& addressDictionary) {
  const auto& lines = foundation::valueAt(addressDictionary, "FormattedAddressLines");
  // No array, an empty array or a non-string first entry all give nullopt, and the caller then
  // leaves the position field as it is.
  if (!lines.is_array() || lines.empty() || !lines[0].is_string()) return std::nullopt;
  std::string line = lines[0].get<std::string>();
  // The parts are removed in this fixed order. With the line "X Country Y State Z City Road 5" and
  // all three keys present, only the road text and the spaces around it remain.
  for (const char* key : {"Country", "State", "City"})
    if (auto part = textAt(addressDictionary, key)) removeAll(line, *part);
  return line;
}

std::string fieldTextAfterAppend(const std::string& fieldText, const std::string& address) {
  // The check covers the whole address, so one missing part keeps the old field text in full.
  return address.find("(null)") != std::string::npos ? fieldText : address;
}

std::optional<std::string> cityOfSearchPlace(const std::optional<std::string>& locality,
                                             const std::optional<std::string>& administrativeArea) {
  return locality ? locality : administrativeArea;
}

int initialWaType(int carTypeCount) {
  // A count of 1 gives 1; any other count, including 0, gives 2.
  return carTypeCount == 1 ? 1 : 2;
}

std::shared_ptr<WalkerType> typeAt(const std::vector<std::shared_ptr<WalkerType>>& types, int waType) {
  // With three types, waType 3 gives types[2], while 0 or 4 gives null.
  if (waType < 1 || static_cast<size_t>(waType) > types.size()) return nullptr;
  return types[static_cast<size_t>(waType) - 1];
}

CarInfo carInfo(const WalkerType& type) {
  using foundation::textOf;
  return {textOf(type.base_price) + "元(" + textOf(type.base_miles) + "公里)",
          textOf(type.price_per_kilometer) + "元", textOf(type.weight), textOf(type.size)};
}

foundation::Value nearbyWalkersParams(location::Coordinate2D pickUp, const WalkerType& type) {
  return {{"latitude", pickUp.latitude}, {"longitude", pickUp.longitude}, {"type", type.id}};
}

std::string driverPinImage(long long currentCarIndex) {
  return "annotation_car_Icon" + std::to_string(currentCarIndex);
}

WalkersFailure walkersFailure(const ErrorText& error) {
  // Any error that is not an expired login is shown as the cannot-locate text.
  return ServerErrorCode::isLoginExpired(error) ? WalkersFailure::LoginExpired : WalkersFailure::CannotLocate;
}

OrderGate orderGateAfterReply(const std::vector<std::shared_ptr<Order>>& inProgress) {
  return hasUnpaidFinishedOrder(inProgress) ? OrderGate::UnpaidToast : OrderGate::Proceed;
}

OrderGate orderGateAfterFailure(const ErrorText& error) {
  // Any error that is not an expired login is shown as the network toast.
  return ServerErrorCode::isLoginExpired(error) ? OrderGate::LoginExpired : OrderGate::NetworkToast;
}

OrderForm orderForm(const std::shared_ptr<WalkerType>& type, const std::string& positionText) {
  // The checks run in order: a missing type wins over an empty field, and only then is the id
  // compared with the taxi type.
  if (!type) return OrderForm::None;
  if (positionText.empty()) return OrderForm::WaitAddress;
  return foundation::integerOf(type->id) == TLCarTypeTaxi ? OrderForm::Taxi : OrderForm::Cargo;
}

}  // namespace tlvo::order_map
