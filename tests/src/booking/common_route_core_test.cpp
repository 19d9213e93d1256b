/*
 * Tests the screen-independent logic of the saved-route screens. That logic turns stored table
 * rows (ListRow, read by cell position) into UsedRoute objects and takes the start handed on when
 * a route is chosen. It also builds the delete condition, validates editor fields, and writes the
 * eight texts of a row for add and modify. Finally, it maps picker tags and alert buttons to
 * outcomes. A row's nine cells run: id, name, start latitude, start longitude, start address, end
 * latitude, end longitude, end address, owner. The written texts drop the id. Coordinates pass
 * through float, so expected values are float literals widened to double.
 */
#include "booking/common_route_core.h"

#include <gtest/gtest.h>

#include "model/used_route.h"

namespace {

using namespace tlvo::common_route;
using tlvo::ListRow;
using tlvo::UsedRoute;

// One case per row. The float members hold the single-precision values the parsed route must
// carry, not the exact decimals of the text.
struct RowCase {
  const char* what;
  ListRow row;
  long long id;
  std::string name;
  float beginLat, beginLon;
  std::string beginAddress;
  float endLat, endLon;
  std::string endAddress;
  long long owner;
};

TEST(CommonRouteCore, RowsBecomeRoutesByPosition) {
  // Empty cells and missing cells both read as zero or empty text. Stored as a float, 114.305392
  // comes back as 114.305389.
  const std::vector<RowCase> cases = {
      {"as the add screen writes it",
       {"3", "家", "22.543300", "114.057900", "深南大道6008号", "0", "", "", "57"},
       3,
       "家",
       22.5433f,
       114.0579f,
       "深南大道6008号",
       0,
       0,
       "",
       57},
      {"as the edit screen writes it: the destination empty",
       {"4", "公司", "22.540000", "114.305392", "科技园", "", "", "", "57"},
       4,
       "公司",
       22.54f,
       114.305389f,
       "科技园",
       0,
       0,
       "",
       57},
      {"another customer's, with a destination",
       {"9", "O'Brien", "-1.5", "2", "a'b", "3.25", "4.5", "终点", "58"},
       9,
       "O'Brien",
       -1.5f,
       2,
       "a'b",
       3.25f,
       4.5f,
       "终点",
       58},
      {"a short row reads empty cells", {"7", "x"}, 7, "x", 0, 0, "", 0, 0, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The route's fields are foundation values, read back through integerOf, textOf and numberOf.
    auto route = routeFromRow(c.row);
    EXPECT_EQ(foundation::integerOf(route->routeID), c.id);
    EXPECT_EQ(foundation::textOf(route->routeName), c.name);
    // The float itself, not the nearest double of the text.
    EXPECT_EQ(foundation::numberOf(route->beginLattitude), static_cast<double>(c.beginLat));
    EXPECT_EQ(foundation::numberOf(route->beginLongitude), static_cast<double>(c.beginLon));
    EXPECT_EQ(foundation::textOf(route->beginAddress), c.beginAddress);
    EXPECT_EQ(foundation::numberOf(route->endLattitude), static_cast<double>(c.endLat));
    EXPECT_EQ(foundation::numberOf(route->endLongitude), static_cast<double>(c.endLon));
    EXPECT_EQ(foundation::textOf(route->endAddress), c.endAddress);
    EXPECT_EQ(foundation::integerOf(route->owner_id), c.owner);
  }
  // A missing list and an empty list both give no routes. Rows holding only an id still make one
  // route each.
  EXPECT_TRUE(routesFromRows(std::nullopt).empty());
  EXPECT_TRUE(routesFromRows(std::vector<ListRow>{}).empty());
  EXPECT_EQ(routesFromRows(std::vector<ListRow>{{"1"}, {"2"}}).size(), 2u);
}

TEST(CommonRouteCore, ChoosingHandsOnTheSingleStartAndOnlyTypeOneEdits) {
  auto route = routeFromRow({"4", "公司", "22.543312", "114.305392", "科技园", "", "", "", "57"});
  // The choice carries the start as the float values of the row's latitude and longitude cells,
  // plus the start address.
  const Choice choice = choiceOf(*route);
  EXPECT_EQ(choice.start.latitude, static_cast<double>(22.543312f));
  EXPECT_EQ(choice.start.longitude, static_cast<double>(114.305392f));
  EXPECT_EQ(choice.startAddress, "科技园");
  // Only type 1 leads to editing. Every other type tried, including 0, 2 and -1, chooses the
  // route.
  for (auto [type, expected] : std::vector<std::pair<int, RowChoice>>{
           {1, RowChoice::Edit}, {0, RowChoice::Choose}, {2, RowChoice::Choose}, {-1, RowChoice::Choose}}) {
    EXPECT_EQ(rowChoice(type), expected) << type;
  }
}

TEST(CommonRouteCore, DeleteAppliesToTheRouteOfTheCurrentCustomer) {
  auto route = routeFromRow({"12", "n", "1", "2", "a", "0", "", "", "58"});
  // The route's owner is 58, but the condition uses the current customer's id 57. A route of
  // another customer therefore matches no row and is left in place.
  const auto condition = deleteCondition(*route, "57");
  ASSERT_EQ(condition.terms().size(), 2u);
  EXPECT_EQ(condition.terms()[0].column.text(), "ID");
  EXPECT_EQ(condition.terms()[0].value, "12");
  EXPECT_EQ(condition.terms()[1].column.text(), "owner_id");
  EXPECT_EQ(condition.terms()[1].value, "57");

  // Only exactly one removed row counts as deleted. Zero rows and a failed call (nullopt) are both
  // failures.
  const std::vector<std::pair<std::optional<int>, DeleteOutcome>> outcomes = {
      {1, DeleteOutcome::Deleted}, {0, DeleteOutcome::Failed}, {std::nullopt, DeleteOutcome::Failed}};
  for (const auto& [removed, outcome] : outcomes) EXPECT_EQ(deleteOutcome(removed), outcome);
}

TEST(CommonRouteCore, EditorsCheckNameThenAddressWithTheirOwnTexts) {
  struct Case {
    std::string name, address;
    std::optional<std::string> add, modify;
  };
  // The name is checked before the address, so an empty name is reported even when an address is
  // set. A name of only spaces passes both editors.
  const std::vector<Case> cases = {
      {"", "", kAddNoNameMessage, kModifyNoNameMessage},
      {"", "科技园", kAddNoNameMessage, kModifyNoNameMessage},
      {"家", "", kAddNoAddressMessage, kModifyNoAddressMessage},
      {"   ", "科技园", std::nullopt, std::nullopt},
      {"家", "科技园", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("name '" + c.name + "' address '" + c.address + "'");
    EXPECT_EQ(addRefusal(c.name, c.address), c.add);
    EXPECT_EQ(modifyRefusal(c.name, c.address), c.modify);
  }
  EXPECT_STREQ(kAddNoNameMessage, "路线名称没有填写");
  EXPECT_STREQ(kModifyNoNameMessage, "线路名称不能为空!");
}

TEST(CommonRouteCore, EditorsWriteEightTexts) {
  // Both writers print coordinates with six decimals (22.5433 becomes "22.543300") and end with
  // the owner. Only the add row writes "0" as the end latitude; the modify row leaves it empty.
  EXPECT_EQ(addedRow("家", {22.5433, 114.0579}, "深南大道", "57"),
            (RowTexts{"家", "22.543300", "114.057900", "深南大道", "0", "", "", "57"}));
  EXPECT_EQ(modifiedRow("家", {22.5433, 114.0579}, "深南大道", "57"),
            (RowTexts{"家", "22.543300", "114.057900", "深南大道", "", "", "", "57"}));
  // An edit of the name alone writes back the stored start, cut to single precision.
  auto route = routeFromRow({"4", "公司", "22.540000", "114.305392", "科技园", "0", "", "", "57"});
  // The stored start was read through float, so its longitude is the float nearest 114.305392.
  const auto stored = choiceOf(*route).start;
  // Index 2 is the longitude text, because the written texts start with the name. With no new
  // pick, the stored float prints as 114.305389.
  EXPECT_EQ(modifiedRow("新", editedStart(std::nullopt, stored), "科技园", "57")[2], "114.305389");
  // A point picked in the editor replaces the stored start exactly as given.
  EXPECT_EQ(editedStart(location::Coordinate2D{1, 2}, stored), (location::Coordinate2D{1, 2}));
}

TEST(CommonRouteCore, PickerTagsAndBackAnswers) {
  // Only the two full tags name an end. A shorter tag such as "chooseRoute_start" names neither.
  EXPECT_EQ(pickedEnd("chooseRoute_start_Address"), PickedEnd::Start);
  EXPECT_EQ(pickedEnd("chooseRoute_destination_Address"), PickedEnd::Destination);
  EXPECT_EQ(pickedEnd("chooseRoute_start"), PickedEnd::None);
  // Alert button 0 discards the changes and button 1 saves them.
  EXPECT_EQ(backAnswer(0), BackAnswer::Discard);
  EXPECT_EQ(backAnswer(1), BackAnswer::Save);
}

}  // namespace
