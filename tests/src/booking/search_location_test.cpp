/*
 * Drives the real search screen opened from the home map's side menu, with geocoding answered from
 * a fixed gazetteer. SetUp routes UI notifications into the default notification center, so the
 * screen's text-change observers fire, and records each kNotificationSearchLocationUpdated post in
 * posts before the screen exists. Tests type and choose through the driver and call settle so the
 * lookups answer, then check the field, the list rows, the map centre, the layout and the posted
 * placemark.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "booking/tl_search_location_view_controller.h"
#include "home_map_fixture.h"
#include "location/coordinate_converter.h"
#include "location/tl_location_manager.h"
#include "navigation/booking_handover.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/notifications.h"

namespace {

using location::Placemark;
using tlvo::TLSearchLocationViewController;

// The coordinate is the gazetteer's own; a chosen place is shown on the map after wgs84ToGcj02 but
// is posted as given.
Placemark place(const char* name, std::optional<std::string> locality, std::optional<std::string> province,
                double latitude, double longitude) {
  Placemark p;
  p.name = name;
  p.locality = std::move(locality);
  p.administrativeArea = std::move(province);
  p.coordinate = {latitude, longitude};
  return p;
}

// The search pushed from the home map's side menu, with the app's notification hook, over a
// small gazetteer: two parks in the city, a square in a place without a city, and a lake far
// out of town.
class SearchLocationTest : public testsupport::HomeMapTest {
 protected:
  void SetUp() override {
    HomeMapTest::SetUp();
    // Without this hook, notifications posted by UI controls would not reach the default center,
    // where the screen observes text changes.
    ui::setNotificationHook(
        [](const std::string& name, const std::shared_ptr<void>& object, const foundation::Value& userInfo) {
          foundation::NotificationCenter::defaultCenter().post(name, foundation::ObjectId(object), userInfo);
        });
    location::Gazetteer::shared().setPlaces({
        place("莲花山公园", "深圳市", "广东省", 22.5558, 114.0551),
        place("荔枝公园", "深圳市", "广东省", 22.5448, 114.1003),
        place("人民广场", std::nullopt, "海南省", 22.5450, 114.0600),
    });
    // The observer lambda captures its own reference to the list, so recording does not go through
    // the fixture member.
    posts = std::make_shared<std::vector<foundation::Notification>>();
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, tlvo::kNotificationSearchLocationUpdated, nullptr,
        [list = posts](const foundation::Notification& n) { list->push_back(n); });
    showHome();
    // The second's wait lets the home map finish loading before its menu button is used.
    wait(1);
    home->menuCityButtonOnClick(*home->cityCell);
    search = driver.visibleScreenAs<TLSearchLocationViewController>();
    ASSERT_TRUE(search);
  }
  void TearDown() override {
    // The fixture's observer, registered under this, is removed before the screen and the fixture
    // go.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    search.reset();
    HomeMapTest::TearDown();
  }

  int rows() { return search->tableView->numberOfRowsInSection(0); }
  std::string rowText(int row) {
    auto cell = search->tableView->cellForRowAtIndexPath({0, row});
    // "?" marks a row with no cell, so a missing row fails the comparison instead of being
    // dereferenced.
    return cell ? cell->textLabel()->text() + " / " + cell->detailTextLabel()->text() : "?";
  }
  // The customer types (the field begins editing first) and the lookups answer.
  void type(const std::string& text) {
    driver.typeText("searchField", text);
    settle();
  }
  void choose(int row) {
    driver.selectRow("tableView", {0, row});
    settle();
  }

  std::shared_ptr<TLSearchLocationViewController> search;
  std::shared_ptr<std::vector<foundation::Notification>> posts;
};

// With no last fix, the map is expected at the zero coordinate; the bar shows on this screen and
// is hidden again once back on the home map.
TEST_F(SearchLocationTest, TheScreenStartsOnTheLastFixWithTheBarShown) {
  EXPECT_EQ(search->title(), "选择位置");
  EXPECT_EQ(search->searchField->placeholder(), "输入地址名称");
  EXPECT_EQ(search->centerImage->imageName(), "main_driver1");
  EXPECT_TRUE(search->keyboard.needRevertOffset);
  EXPECT_FALSE(search->dataSource.has_value());
  const auto fix = tlvo::TLLocationManager::sharedManager()->locationManager()->location();
  const location::Coordinate2D expected = fix ? fix->coordinate() : location::Coordinate2D{};
  EXPECT_NEAR(search->mapView->centerCoordinate().latitude, expected.latitude, 1e-9);
  EXPECT_NEAR(search->mapView->centerCoordinate().longitude, expected.longitude, 1e-9);
  EXPECT_FALSE(search->navigationController()->isNavigationBarHidden());
  driver.goBack();
  EXPECT_EQ(driver.visibleScreen(), home);
  EXPECT_TRUE(home->navigationController()->isNavigationBarHidden());
}

TEST_F(SearchLocationTest, TypingListsThePlacesOfTheTrimmedTextAndAFailureEmptiesTheList) {
  struct Step {
    const char* what;
    std::string field;  // the field's whole text
    bool failing;       // the geocoder fails
    std::vector<std::string> rows;
  };
  const std::vector<Step> steps = {
      {"a name with places", "公园", false, {"莲花山公园 / 深圳市", "荔枝公园 / 深圳市"}},
      {"surrounding spaces are trimmed", "  广场 ", false, {"人民广场 / 海南省"}},
      {"no such place", "不存在", false, {}},
      {"again with places", "荔枝", false, {"荔枝公园 / 深圳市"}},
      {"the geocoder fails", "公园", true, {}},
      {"spaces only", "   ", false, {}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    // The forced error is set just before typing and cleared right after, so it affects only this
    // step's lookup.
    if (s.failing)
      location::Geocoder::setForcedError(location::Error::withCode(location::ErrorCode::network));
    // Clearing first makes typing set the field's whole text rather than append to the last
    // step's.
    search->searchField->setText("");
    type(s.field);
    location::Geocoder::setForcedError(std::nullopt);
    EXPECT_TRUE(search->isInPut);
    ASSERT_EQ(rows(), static_cast<int>(s.rows.size()));
    for (size_t i = 0; i < s.rows.size(); ++i) EXPECT_EQ(rowText(static_cast<int>(i)), s.rows[i]);
  }
}

TEST_F(SearchLocationTest, TheClearButtonEmptiesTheList) {
  type("公园");
  ASSERT_EQ(rows(), 2);
  driver.clearText("searchField");
  settle();
  EXPECT_EQ(search->searchField->text(), "");
  EXPECT_EQ(rows(), 0);
}

TEST_F(SearchLocationTest, DoneSendsTheChosenPlaceOnceAndGoesBack) {
  // Before a place is chosen, Done does nothing: the screen stays and nothing is posted.
  driver.tap("btnDone");
  EXPECT_EQ(driver.visibleScreen(), search);
  EXPECT_TRUE(posts->empty());

  type("公园");
  choose(1);
  EXPECT_EQ(search->searchField->text(), "荔枝公园");
  EXPECT_FALSE(search->keyboard.needRevertOffset);
  const auto shown = search->mapView->centerCoordinate();
  // The map shows the chosen place converted from WGS84 to GCJ-02, while the post below carries
  // the gazetteer coordinate unchanged.
  const auto expected = tlvo::CoordinateConverter::wgs84ToGcj02({22.5448, 114.1003});
  EXPECT_NEAR(shown.latitude, expected.latitude, 1e-9);
  EXPECT_NEAR(shown.longitude, expected.longitude, 1e-9);
  // More typing after the choice keeps it for Done.
  type("莲花");
  std::weak_ptr<TLSearchLocationViewController> weak = search;
  driver.tap("btnDone");
  ASSERT_EQ(posts->size(), 1u);
  // The notification has no sender; the placemark sits in userInfo under kLocationUpdatedInfoKey.
  EXPECT_FALSE(posts->front().sender);
  const auto sent =
      Placemark::fromValue(foundation::valueAt(posts->front().userInfo, tlvo::kLocationUpdatedInfoKey));
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->name, "荔枝公园");
  EXPECT_EQ(sent->coordinate, (location::Coordinate2D{22.5448, 114.1003}));
  EXPECT_EQ(driver.visibleScreen(), home);
  // The home map puts the place where the search's map showed it.
  EXPECT_NEAR(home->mapView->centerCoordinate().latitude, shown.latitude, 1e-9);
  EXPECT_NEAR(home->mapView->centerCoordinate().longitude, shown.longitude, 1e-9);
  search.reset();
  settle();
  // Once the fixture lets go and pending work has run, nothing else holds the screen.
  EXPECT_TRUE(weak.expired());
}

// Map moves name the place under the pin only once the customer has typed, and never the first
// answer after load or after a choice; the choice stays what Done sends.
TEST_F(SearchLocationTest, MapMovesNameThePlaceUnderThePinWithoutChangingTheChoice) {
  // Each move is unanimated and settled, so its lookup has answered before the field is read.
  auto moveTo = [&](location::Coordinate2D centre) {
    search->mapView->setCenterCoordinate(centre, false);
    settle();
  };
  search->searchField->setText("原来的字");
  moveTo({22.5448, 114.1003});
  EXPECT_EQ(search->searchField->text(), "原来的字");  // nothing typed yet: no lookup

  search->searchField->setText("");
  type("公园");
  choose(0);  // the choice moves the map: that answer is dropped
  EXPECT_EQ(search->searchField->text(), "莲花山公园");
  EXPECT_TRUE(search->isMoveMap);
  // A move names the place under the pin as the move starts.
  search->searchField->setText("别的");
  moveTo({22.5450, 114.0600});
  // Traced: the map was on the chosen park, so the move to the square names that park, and the
  // next move, to the other park, names the square.
  EXPECT_EQ(search->searchField->text(), "莲花山公园");
  moveTo({22.5448, 114.1003});
  EXPECT_EQ(search->searchField->text(), "人民广场");
  EXPECT_EQ(rows(), 2);  // setting the text starts no search

  location::Geocoder::setForcedError(location::Error::withCode(location::ErrorCode::network));
  moveTo({22.5558, 114.0551});
  location::Geocoder::setForcedError(std::nullopt);
  // A failed lookup leaves the field as the last answer set it.
  EXPECT_EQ(search->searchField->text(), "人民广场");

  driver.tap("btnDone");
  ASSERT_EQ(posts->size(), 1u);
  // Done sends the chosen place, not the names that the moves wrote into the field.
  EXPECT_EQ(
      Placemark::fromValue(foundation::valueAt(posts->front().userInfo, tlvo::kLocationUpdatedInfoKey))->name,
      "莲花山公园");
}

TEST_F(SearchLocationTest, TheListShortensForTheKeyboardAndStaysShortAfterAChoice) {
  // Sizes and positions are taken at load, and each step states how much shorter or higher than
  // that they should be, in terms of the window's keyboard height.
  const double tableHeight = search->tableView->frame().size.height;
  const double doneY = search->btnDone->frame().origin.y;
  const double keyboard = window()->keyboardFrame().size.height;
  struct Step {
    const char* what;
    std::function<void()> act;
    double tableShorter;  // than at load
    double doneHigher;
  };
  // While editing, the table shortens and the button rises by the keyboard height; after a choice
  // the table stays short and only the button follows the keyboard, matching the core test's
  // trace.
  const std::vector<Step> steps = {
      {"the field begins editing", [&] { type("公园"); }, keyboard, keyboard},
      {"editing ends", [&] { search->view()->endEditing(true); }, 0, 0},
      {"editing again", [&] { search->searchField->becomeFirstResponder(); }, keyboard, keyboard},
      {"a choice ends editing", [&] { choose(0); }, keyboard, 0},
      {"editing after the choice", [&] { search->searchField->becomeFirstResponder(); }, keyboard, keyboard},
      {"and its end", [&] { search->view()->endEditing(true); }, keyboard, 0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(search->tableView->frame().size.height, tableHeight - s.tableShorter);
    EXPECT_EQ(search->btnDone->frame().origin.y, doneY - s.doneHigher);
  }
}

TEST_F(SearchLocationTest, AnAnswerAfterTheScreenWentChangesNothing) {
  std::weak_ptr<TLSearchLocationViewController> weak = search;
  // The lookup is still pending when the screen is popped and released.
  driver.typeText("searchField", "公园");  // the lookup is on its way
  driver.goBack();
  search.reset();
  settle();
  EXPECT_TRUE(weak.expired());
  // Its observers went with it.
  auto other = std::make_shared<ui::TextField>();
  // A text change from an unrelated field after the screen has gone must reach no observer of the
  // screen and post nothing.
  ui::postNotification(ui::kTextFieldTextDidChangeNotification, other);
  EXPECT_TRUE(posts->empty());
}

}  // namespace
