/*
 * Decisions for the saved-route screens, kept as plain functions with no shared state. They turn
 * table rows into UsedRoute objects by column position and map the list type, delete counts and
 * alert buttons to enums. They also build the eight texts the editors write. Each function reads
 * only its arguments, so callers may use them in any order.
 */
#include "booking/common_route_core.h"

#include <cstdio>

#include "model/used_route.h"
#include "store/local_tables.h"

namespace tlvo::common_route {

namespace {

// Positions past the row's end return a static empty string, so a short row reads as empty cells
// rather than indexing out of range.
const std::string& cell(const ListRow& row, size_t position) {
  static const std::string kEmpty;
  return position < row.size() ? row[position] : kEmpty;
}

// The cell goes through foundation::leadingNumber and is stored as a long long, so ids and owner
// ids become integer values.
foundation::Value integerCell(const ListRow& row, size_t position) {
  return static_cast<long long>(foundation::leadingNumber(cell(row, position)));
}

// The float's own value, widened exactly: "%f" of it later gives the digits the float holds.
foundation::Value floatCell(const ListRow& row, size_t position) {
  return static_cast<double>(static_cast<float>(foundation::leadingNumber(cell(row, position))));
}

// Narrows the stored number to float, the same precision floatCell kept when the row was read.
float singlePrecision(const foundation::Value& v) {
  return static_cast<float>(foundation::numberOf(v));
}

// Column order: name, start latitude and longitude as "%f" text, start address, the given
// destination latitude, two empty destination cells, then the user id.
RowTexts rowTexts(const std::string& name, location::Coordinate2D start, const std::string& address,
                  const char* destinationLatitude, const std::string& userId) {
  return {name,
          coordinateText(start.latitude),
          coordinateText(start.longitude),
          address,
          destinationLatitude,
          "",
          "",
          userId};
}

}  // namespace

PickedEnd pickedEnd(const std::string& tag) {
  if (tag == kStartAddressTag) return PickedEnd::Start;
  if (tag == kDestinationAddressTag) return PickedEnd::Destination;
  return PickedEnd::None;
}

std::shared_ptr<UsedRoute> routeFromRow(const ListRow& row) {
  auto route = std::make_shared<UsedRoute>();
  route->routeID = integerCell(row, 0);
  route->routeName = cell(row, 1);
  route->beginLattitude = floatCell(row, 2);
  route->beginLongitude = floatCell(row, 3);
  route->beginAddress = cell(row, 4);
  route->endLattitude = floatCell(row, 5);
  route->endLongitude = floatCell(row, 6);
  route->endAddress = cell(row, 7);
  route->owner_id = integerCell(row, 8);
  return route;
}

std::vector<std::shared_ptr<UsedRoute>> routesFromRows(const std::optional<std::vector<ListRow>>& rows) {
  std::vector<std::shared_ptr<UsedRoute>> routes;
  // A read that returned nothing gives an empty vector, the same as an empty table.
  if (!rows) return routes;
  for (const auto& row : *rows) routes.push_back(routeFromRow(row));
  return routes;
}

RowChoice rowChoice(int type) {
  // Only exactly 1 edits; 0, 2 and -1 all choose.
  return type == 1 ? RowChoice::Edit : RowChoice::Choose;
}

Choice choiceOf(const UsedRoute& route) {
  return {{singlePrecision(route.beginLattitude), singlePrecision(route.beginLongitude)},
          foundation::textOf(route.beginAddress)};
}

Condition deleteCondition(const UsedRoute& route, const std::string& userId) {
  return Condition::where(tables::kId, foundation::textOf(route.routeID)).andWhere("owner_id", userId);
}

DeleteOutcome deleteOutcome(std::optional<int> removedRows) {
  // A missing count is treated as zero, so nullopt and 0 both give Failed; only a positive count
  // gives Deleted.
  return removedRows.value_or(0) > 0 ? DeleteOutcome::Deleted : DeleteOutcome::Failed;
}

std::optional<std::string> addRefusal(const std::string& name, const std::string& address) {
  // The name is checked first, so when both are empty the name message is returned.
  if (name.empty()) return kAddNoNameMessage;
  if (address.empty()) return kAddNoAddressMessage;
  return std::nullopt;
}

std::optional<std::string> modifyRefusal(const std::string& name, const std::string& address) {
  if (name.empty()) return kModifyNoNameMessage;
  if (address.empty()) return kModifyNoAddressMessage;
  return std::nullopt;
}

std::string coordinateText(double degrees) {
  char text[64];
  // "%f" prints six decimals: for example, 31.2 gives "31.200000". snprintf never writes past the
  // 64-byte buffer.
  std::snprintf(text, sizeof text, "%f", degrees);
  return text;
}

RowTexts addedRow(const std::string& name, location::Coordinate2D start, const std::string& address,
                  const std::string& userId) {
  // Added rows pass "0" as the destination latitude, while modifiedRow passes the empty text.
  return rowTexts(name, start, address, "0", userId);
}

RowTexts modifiedRow(const std::string& name, location::Coordinate2D start, const std::string& address,
                     const std::string& userId) {
  return rowTexts(name, start, address, "", userId);
}

location::Coordinate2D editedStart(const std::optional<location::Coordinate2D>& picked,
                                   location::Coordinate2D stored) {
  return picked.value_or(stored);
}

BackAnswer backAnswer(int buttonIndex) {
  // Only index 0 discards; index 1, or any other index, saves.
  return buttonIndex == 0 ? BackAnswer::Discard : BackAnswer::Save;
}

}  // namespace tlvo::common_route
