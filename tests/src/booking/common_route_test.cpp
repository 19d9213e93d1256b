/*
 * Drives the saved-route screens end to end on the HomeMapTest fixture. It covers the route list,
 * the add and modify editors, deleting by swipe or long press, choosing a route for a delegate or
 * for the taxi form, and closing a presented list. SetUp registers a FakePicker in place of the
 * map picker screen, so a test can answer a pick directly. It also signs in as customer 57,
 * creates the route table and puts a bare root screen under the main navigation. Tests act through
 * the driver (taps, typing, row selection, alert buttons) and then check the visible screen, the
 * top alert or sheet, toasts in the rendered window, and the rows left in the table. Several tests
 * drop and recreate the table between cases, so the first saved row's id is 1 and a table dropped
 * mid-test makes the store call fail.
 */
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "booking/add_route_vc.h"
#include "booking/common_route_core.h"
#include "booking/common_route_vc.h"
#include "booking/modify_route_vc.h"
#include "booking/taxi_info_view_controller.h"
#include "home_map_fixture.h"
#include "model/walker_type.h"
#include "navigation/booking_handover.h"
#include "platform/map/directions.h"
#include "platform/ui/render.h"
#include "store/local_tables.h"

namespace {

using foundation::Preferences;
using testing::HasSubstr;
using testing::Not;
using tlvo::DbFile;
using tlvo::ListRow;
using tlvo::UserDefaultsKeys;
using Ids = tlvo::StoryboardScreenIds;
namespace tables = tlvo::tables;

// The map picker as far as the editors see it: who asked, with which tag.
class FakePicker : public ui::ViewController, public tlvo::SearchRouteMapPicking {
 public:
  // The delegate is held weakly, so a pick made after the editor is gone reaches no one.
  void setDelegate(std::weak_ptr<tlvo::SearchRouteMapDelegate> d) override { delegate = std::move(d); }
  void setTag(std::string t) override { tag = std::move(t); }
  // The place a person picks: the picker reports it and closes.
  void pick(location::Coordinate2D coordinate, const std::string& address) {
    // The pick is reported with the tag the editor set, so the editor can tell which end was
    // picked. Dismissing afterwards returns the driver to the editor.
    if (auto d = delegate.lock())
      d->searchAddressInMapWithCoordinateAndAddressAndTag(coordinate, address, tag);
    dismissViewController(true);
  }
  std::weak_ptr<tlvo::SearchRouteMapDelegate> delegate;
  std::string tag;
};

// What a chooser of the list heard.
struct Chooser : tlvo::CommonRouteChooseDelegate {
  // Counts calls and keeps every argument, so a test can check both that the choice was handed on
  // exactly once and what it carried.
  void commonRouteLoadWithStartCoordAndStartAddressAndEndCoordAndEndAddress(
      location::Coordinate2D startCoord, const std::string& startAddress, location::Coordinate2D endCoord,
      const std::string& endAddress) override {
    ++calls;
    start = startCoord;
    address = startAddress;
    end = endCoord;
    this->endAddress = endAddress;
  }
  int calls = 0;
  // end starts at -1,-1 and endAddress at "unset". That way a test can tell the call overwrote
  // them, even with 0,0 and an empty text.
  location::Coordinate2D start, end{-1, -1};
  std::string address;
  std::optional<std::string> endAddress = "unset";
};

// The saved-route screens over a plain root screen of the main navigation, signed in as
// customer 57, with the route table as a login leaves it.
class CommonRouteTest : public testsupport::HomeMapTest {
 protected:
  void SetUp() override {
    HomeMapTest::SetUp();
    // The factory stores each picker it creates in the fixture's picker field. Tests can then
    // reach the very instance a screen opened.
    ui::ScreenRegistry::shared().registerScreen(Ids::kMainIPhone, Ids::kChooseRoutesVC,
                                                [this] { return picker = std::make_shared<FakePicker>(); });
    // The add button reads the login flag and the delete condition uses the customer id. TearDown
    // removes the id, but the login flag stays as set here.
    Preferences::standard().setBoolForKey(true, UserDefaultsKeys::kIsLogin);
    Preferences::standard().setObjectForKey(57, UserDefaultsKeys::kUserId);
    ASSERT_TRUE(tlvo::LocalTables::createLocationTable());
    root = std::make_shared<ui::ViewController>();
    delegate->setNavigationControllerRootViewController(root);
    // As under the home map, the bar is hidden: the screens show their own.
    delegate->mainNavigationController->setNavigationBarHidden(true);
  }
  void TearDown() override {
    Preferences::standard().removeObjectForKey(UserDefaultsKeys::kUserId);
    picker.reset();
    list.reset();
    root.reset();
    HomeMapTest::TearDown();
  }

  static void addRow(const std::string& name, const std::string& lat, const std::string& lon,
                     const std::string& address, const std::string& owner) {
    // Every row is written as a start-only route, with "0" as end latitude and empty end fields,
    // the same shape the add screen writes.
    const std::vector<std::string> row = {name, lat, lon, address, "0", "", "", owner};
    ASSERT_TRUE(DbFile::insertList(tables::kLocationTable, tables::kLocationColumns, row));
  }
  static std::vector<ListRow> rows() {
    // A failed read gives an empty list, so a dropped table reads as no rows.
    return DbFile::getAllList(tables::kLocationTable).value_or(std::vector<ListRow>{});
  }

  // The list pushed on the main navigation, as the side menu (1) or the taxi form (2) opens it,
  // over the root alone.
  void pushList(int type, std::shared_ptr<Chooser> chooser = nullptr) {
    // Closing any presented screen and popping to the root first means each call starts from the
    // same stack. This keeps cases in a loop independent.
    delegate->mainNavigationController->dismissViewController(false);
    delegate->mainNavigationController->popToRootViewController(false);
    list = std::dynamic_pointer_cast<tlvo::CommonRouteVC>(
        ui::ScreenRegistry::shared().instantiate(Ids::kCommonRoute, Ids::kCommonRouteVC));
    ASSERT_TRUE(list);
    list->setType(type);
    // The choose delegate is set only when one is given; the type 1 lists in these tests have
    // none.
    if (chooser) list->setChooseDelegate(chooser);
    delegate->mainNavigationController->pushViewController(list, true);
  }
  std::vector<std::string> listedNames() {
    std::vector<std::string> names;
    // Names are read through the table's own row count and cell calls. A cell of another class
    // shows as "?" instead of failing the cast silently.
    for (int i = 0; i < list->tblRoute->numberOfRowsInSection(0); ++i) {
      auto cell =
          std::dynamic_pointer_cast<tlvo::CommonRouteVC_Cell>(list->tblRoute->cellForRowAtIndexPath({0, i}));
      names.push_back(cell ? cell->routeNameLab->text() : "?");
    }
    return names;
  }
  std::shared_ptr<ui::AlertView> topAlert() {
    // The top panel may be an action sheet or nothing at all; in those cases the cast gives null
    // and alertMessage reports "(no alert)".
    return std::dynamic_pointer_cast<ui::AlertView>(driver.topPanel());
  }
  std::string alertMessage() { return topAlert() ? topAlert()->message() : "(no alert)"; }
  static bool toastShows(const std::string& text) {
    // A toast is found by its rendered form in the window text, so it counts only while it is
    // still on screen.
    return ui::renderWindow().find("Toast \"" + text + "\"") != std::string::npos;
  }

  std::shared_ptr<ui::ViewController> root;
  std::shared_ptr<tlvo::CommonRouteVC> list;
  std::shared_ptr<FakePicker> picker;
};

TEST_F(CommonRouteTest, TheListShowsEveryCustomersRoutesEachTimeItAppears) {
  pushList(1);
  // The table was created empty in SetUp, so the list shows its empty-list message.
  EXPECT_TRUE(driver.isShowing(tlvo::common_route::kEmptyListMessage));
  addRow("家", "22.543300", "114.057900", "深南大道6008号", "57");
  // A route owned by customer 58 is listed too, because the list does not filter by owner.
  addRow("旧主人的", "22.5", "114.0", "华强北", "58");
  // The list reads the table again on each viewWillAppear while a customer id is set. This picks
  // up both rows added after it was pushed.
  list->viewWillAppear(false);
  EXPECT_EQ(listedNames(), (std::vector<std::string>{"家", "旧主人的"}));
  auto cell =
      std::dynamic_pointer_cast<tlvo::CommonRouteVC_Cell>(list->tblRoute->cellForRowAtIndexPath({0, 0}));
  EXPECT_EQ(cell->commonRouteLab->text(), "深南大道6008号");
  EXPECT_FALSE(driver.isShowing(tlvo::common_route::kEmptyListMessage));

  // Without a customer id the list is not read again: it keeps what it showed.
  Preferences::standard().removeObjectForKey(UserDefaultsKeys::kUserId);
  addRow("新", "1", "2", "x", "57");
  list->viewWillAppear(false);
  EXPECT_EQ(listedNames().size(), 2u);
}

TEST_F(CommonRouteTest, AddingChecksTheFieldsThenWritesTheRow) {
  struct Case {
    const char* what;
    std::string name;
    std::optional<std::string> picked;  // the address picked on the map
    bool breakTable;
    std::string message;
  };
  // A name of only spaces and texts containing quotes are both stored as typed. A dropped table
  // makes the insert fail, and only then is "保存失败" shown.
  const std::vector<Case> cases = {
      {"no name", "", "科技园", false, "路线名称没有填写"},
      {"no address", "家", std::nullopt, false, "地址没有填写"},
      {"a name of spaces", "   ", "科技园", false, "保存成功"},
      {"a name with a quote", "O'Brien", "it's here", false, "保存成功"},
      {"the store fails", "家", "科技园", true, "保存失败"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh table, so a saved row's id is always "1".
    ASSERT_TRUE(DbFile::dropTableWithTableName(tables::kLocationTable));
    ASSERT_TRUE(tlvo::LocalTables::createLocationTable());
    pushList(1);
    driver.tap("btnAddRoute");
    auto add = driver.visibleScreenAs<tlvo::AddRouteVC>();
    ASSERT_TRUE(add);
    // An empty name means the field is never typed into, not typed empty.
    if (!c.name.empty()) driver.typeText("createRouteNameTF", c.name);
    if (c.picked) {
      driver.tap("createCommonRouteTF");
      ASSERT_EQ(driver.visibleScreen(), picker);
      EXPECT_EQ(picker->tag, "chooseRoute_start_Address");
      // The picker must carry the start tag for the pick to fill the add screen. The picked point
      // is written with six decimals: 22.5433 becomes "22.543300".
      picker->pick({22.5433, 114.0579}, *c.picked);
      EXPECT_EQ(driver.visibleScreen(), add);
    }
    if (c.breakTable) {
      // Dropping the table after the fields are filled makes only the save step fail, after both
      // checks have passed.
      ASSERT_TRUE(DbFile::dropTableWithTableName(tables::kLocationTable));
    }
    driver.tap("save");
    EXPECT_EQ(alertMessage(), c.message);
    // Success is judged by the message. A save is confirmed with "OK", which returns to the
    // reloaded list; a refusal or failure uses "确定" and stays in the editor until Back.
    const bool saved = c.message == "保存成功";
    if (saved) {
      EXPECT_EQ(
          rows(),
          (std::vector<ListRow>{{"1", c.name, "22.543300", "114.057900", *c.picked, "0", "", "", "57"}}));
      EXPECT_EQ(topAlert()->buttonTitleAtIndex(0), "OK");
      driver.pressAlertButton("OK");
      EXPECT_EQ(driver.visibleScreen(), list);
      EXPECT_EQ(listedNames(), std::vector<std::string>{c.name});
    } else {
      driver.pressAlertButton("确定");
      EXPECT_EQ(driver.visibleScreen(), add);
      if (!c.breakTable) {
        EXPECT_TRUE(rows().empty());
      }
      driver.tap("back");
      EXPECT_EQ(driver.visibleScreen(), list);
    }
  }
}

TEST_F(CommonRouteTest, AddingNeedsALogin) {
  pushList(1);
  Preferences::standard().setBoolForKey(false, UserDefaultsKeys::kIsLogin);
  driver.tap("btnAddRoute");
  EXPECT_EQ(driver.visibleScreen(), list);
  EXPECT_TRUE(toastShows("未登录不能添加常用路线"));
}

TEST_F(CommonRouteTest, EditingRewritesTheRowAndBackAsksFirst) {
  struct Case {
    const char* what;
    std::optional<std::string> name;    // typed over the stored name
    std::optional<std::string> picked;  // a start picked on the map
    std::optional<int> backButton;      // leave by Back and this button instead of Save
    std::string alert;                  // "" when the editor closes
    ListRow row;                        // the row afterwards
  };
  // The stored route belongs to customer 58. Every rewrite below writes 57, the current customer,
  // as the owner, and leaves the end latitude empty.
  const ListRow stored = {"1", "公司", "22.540000", "114.305392", "科技园", "0", "", "", "58"};
  // Saving the name alone writes the start back as read through float: 22.54 becomes 22.540001 and
  // 114.305392 becomes 114.305389. A picked start is written from its own double, 22.517 and
  // 113.936.
  const std::vector<Case> cases = {
      {"the name only keeps the single-precision start",
       "新公司",
       std::nullopt,
       std::nullopt,
       "",
       {"1", "新公司", "22.540001", "114.305389", "科技园", "", "", "", "57"}},
      {"a picked start replaces it",
       std::nullopt,
       "海岸城",
       std::nullopt,
       "",
       {"1", "公司", "22.517000", "113.936000", "海岸城", "", "", "", "57"}},
      {"an empty name", "", std::nullopt, std::nullopt, "线路名称不能为空!", stored},
      {"Back, give up", "新公司", std::nullopt, 0, "", stored},
      {"Back, save",
       "新公司",
       std::nullopt,
       1,
       "",
       {"1", "新公司", "22.540001", "114.305389", "科技园", "", "", "", "57"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(DbFile::dropTableWithTableName(tables::kLocationTable));
    ASSERT_TRUE(tlvo::LocalTables::createLocationTable());
    addRow("公司", "22.540000", "114.305392", "科技园", "58");
    pushList(1);
    // Selecting a row in a type 1 list opens the editor, filled from that row's name and start
    // address.
    driver.selectRow("tblRoute", {0, 0});
    auto edit = driver.visibleScreenAs<tlvo::ModifyRouteVC>();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->screenName(), "CommonRoute/changeRouteVC");
    EXPECT_EQ(edit->routeNameTF->text(), "公司");
    EXPECT_EQ(edit->commonRouteTF->text(), "科技园");
    if (c.name) {
      // The field is cleared first so typing replaces the stored name. An empty expected name
      // leaves the field cleared.
      edit->routeNameTF->setText("");
      if (!c.name->empty()) driver.typeText("routeNameTF", *c.name);
    }
    if (c.picked) {
      driver.tap("commonRouteTF");
      picker->pick({22.517, 113.936}, *c.picked);
      ASSERT_EQ(driver.visibleScreen(), edit) << driver.render();
    }
    if (c.backButton) {
      // Back asks before leaving. Button 0 leaves the row untouched, and button 1 saves exactly as
      // Save would.
      driver.tap("back");
      ASSERT_TRUE(topAlert());
      EXPECT_EQ(topAlert()->title(), "温馨提醒");
      EXPECT_EQ(topAlert()->message(), "放弃本次修改?");
      driver.pressAlertButton(*c.backButton);
    } else {
      driver.tap("save");
    }
    // An empty expected alert means the editor closed straight back to the list with no alert left
    // open.
    if (c.alert.empty()) {
      EXPECT_FALSE(topAlert()) << alertMessage();
      EXPECT_EQ(driver.visibleScreen(), list) << driver.render();
    } else {
      EXPECT_EQ(alertMessage(), c.alert);
      driver.pressAlertButton("确定");
      EXPECT_EQ(driver.visibleScreen(), edit);
    }
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0], c.row);
    // Either way the stored start is within a float's reach of what it was.
    EXPECT_NEAR(foundation::leadingNumber(rows()[0][3]), c.picked ? 113.936 : 114.305392, 1e-5);
  }
}

TEST_F(CommonRouteTest, EditingRefusesAnEmptyAddressAndSaysWhenTheStoreFails) {
  addRow("公司", "22.54", "114.3", "科技园", "57");
  pushList(1);
  driver.selectRow("tblRoute", {0, 0});
  auto edit = driver.visibleScreenAs<tlvo::ModifyRouteVC>();
  ASSERT_TRUE(edit);
  // An empty address with a name set reaches the address check, which comes after the name check.
  edit->commonRouteTF->setText("");
  driver.tap("save");
  EXPECT_EQ(alertMessage(), "地址不能为空!");
  driver.pressAlertButton("确定");
  edit->commonRouteTF->setText("科技园");
  // With the table dropped the update fails; the editor reports this and stays open.
  ASSERT_TRUE(DbFile::dropTableWithTableName(tables::kLocationTable));
  driver.tap("save");
  EXPECT_EQ(alertMessage(), "地址修改失败");
  driver.pressAlertButton("确定");
  EXPECT_EQ(driver.visibleScreen(), edit);
}

// The sheet remembers a row; if the list has shrunk under it by the time "删除" is pressed, nothing
// is deleted and nothing breaks.
TEST_F(CommonRouteTest, ADeleteForARowTheListNoLongerHasDoesNothing) {
  addRow("家", "1", "2", "a", "57");
  addRow("公司", "3", "4", "b", "57");
  pushList(1);
  // The sheet is raised for row 1. The row behind it is then removed and the list reloaded before
  // the delete button is pressed.
  driver.longPressRow("tblRoute", {0, 1});
  // In a fresh table, id 2 is the second route added, the one under the sheet.
  ASSERT_TRUE(DbFile::deleteList(tables::kLocationTable, tlvo::Condition::where(tables::kId, "2")));
  list->getAllRoutes();
  driver.pressAlertButton("删除");
  EXPECT_FALSE(topAlert());
  EXPECT_EQ(listedNames(), std::vector<std::string>{"家"});
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(CommonRouteTest, DeletingTakesOnlyTheCurrentCustomersRoute) {
  struct Case {
    const char* what;
    std::string owner;
    bool byLongPress;
    bool deleted;
  };
  const std::vector<Case> cases = {
      {"own route by swipe", "57", false, true},
      {"own route by long press", "57", true, true},
      {"another customer's by swipe", "58", false, false},
      {"another customer's by long press", "58", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(DbFile::deleteList(tables::kLocationTable, tlvo::Condition::everyRow()));
    addRow("保留", "1", "2", "a", "57");
    // The target is row 1. Its owner decides whether the delete condition, built with customer 57,
    // matches it.
    addRow("目标", "3", "4", "b", c.owner);
    pushList(1);
    if (c.byLongPress) {
      driver.longPressRow("tblRoute", {0, 1});
      auto sheet = std::dynamic_pointer_cast<ui::ActionSheet>(driver.topPanel());
      ASSERT_TRUE(sheet);
      EXPECT_EQ(sheet->title(), "删除地址");
      EXPECT_EQ(sheet->buttonTitleAtIndex(0), "删除");
      EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
      driver.pressAlertButton("删除");
    } else {
      driver.deleteRow("tblRoute", {0, 1});
    }
    if (c.deleted) {
      EXPECT_FALSE(topAlert());
      EXPECT_TRUE(toastShows("所选地址已删除"));
      EXPECT_EQ(listedNames(), std::vector<std::string>{"保留"});
    } else {
      // Another customer's route gets the failure alert and no toast, and both routes stay listed
      // and stored.
      EXPECT_EQ(alertMessage(), "删除失败");
      driver.pressAlertButton("确定");
      EXPECT_FALSE(toastShows("所选地址已删除"));
      EXPECT_EQ(listedNames(), (std::vector<std::string>{"保留", "目标"}));
    }
    EXPECT_EQ(rows().size(), c.deleted ? 1u : 2u);
    advance(3);  // the toast goes
  }
}

TEST_F(CommonRouteTest, ALongPressAsksOnceHoweverOftenTheListWasShownAndCancelKeepsTheRoute) {
  addRow("家", "1", "2", "a", "57");
  addRow("公司", "3", "4", "b", "57");
  pushList(1);
  // Showing the list three times must not stack three long-press handlers: a single press must
  // open a single panel.
  for (int i = 0; i < 3; ++i) list->viewWillAppear(false);
  driver.longPressRow("tblRoute", {0, 1});
  ASSERT_EQ(window()->panels().size(), 1u);
  // rowCount holds 1 after the long press on row 1.
  EXPECT_EQ(list->rowCount, 1);
  driver.pressAlertButton("取消");
  EXPECT_TRUE(window()->panels().empty());
  EXPECT_EQ(rows().size(), 2u);
  EXPECT_EQ(listedNames(), (std::vector<std::string>{"家", "公司"}));
}

TEST_F(CommonRouteTest, ChoosingHandsTheStartToTheDelegateAndGoesBack) {
  addRow("公司", "22.543312", "114.305392", "科技园", "58");
  auto chooser = std::make_shared<Chooser>();
  // Type 2 is the choosing list, with the test's chooser set as its delegate.
  pushList(2, chooser);
  driver.selectRow("tblRoute", {0, 0});
  EXPECT_EQ(chooser->calls, 1);
  // The start reaches the delegate through float: 22.543312 arrives as the float nearest to it.
  EXPECT_EQ(chooser->start.latitude, static_cast<double>(22.543312f));
  EXPECT_EQ(chooser->start.longitude, static_cast<double>(114.305392f));
  EXPECT_EQ(chooser->address, "科技园");
  // A saved route hands on no destination. The end is 0,0 and its address is empty.
  EXPECT_EQ(chooser->end, (location::Coordinate2D{0, 0}));
  EXPECT_EQ(chooser->endAddress, "");
  // After a choice the list pops itself, leaving the root visible.
  EXPECT_EQ(driver.visibleScreen(), root);
}

// The taxi form's saved addresses: the chosen route's start becomes the ride's destination, and the
// form measures the ride to it.
TEST_F(CommonRouteTest, TheTaxiFormTakesTheChosenRoutesStartAsItsDestination) {
  // Default directions are registered so the form can measure the ride once a destination is set.
  map::Directions::registerDefaults();
  addRow("海边", "22.509700", "113.956000", "南山区滨海大道3001号", "57");
  auto form = std::dynamic_pointer_cast<tlvo::TaxiInfoViewController>(
      ui::ScreenRegistry::shared().instantiateClass("TaxiInfoViewController"));
  ASSERT_TRUE(form);
  // The base price, base distance and price per kilometre let the form compute a fare once a
  // distance is known.
  auto taxi = std::make_shared<tlvo::WalkerType>();
  taxi->id = 7;
  taxi->base_price = "8";
  taxi->base_miles = 3;
  taxi->price_per_kilometer = "2";
  form->setStartAddress("南山区南海大道3688号");
  form->setStartCoordinate({22.53521, 113.93264});
  form->setTaxi(taxi);
  delegate->mainNavigationController->pushViewController(form, true);

  driver.tap("commonAddressBtn");
  auto shown = driver.visibleScreenAs<tlvo::CommonRouteVC>();
  ASSERT_TRUE(shown);
  // The form's saved-address button opens the list as type 2, the choosing type.
  EXPECT_EQ(shown->type, 2);
  driver.selectRow("tblRoute", {0, 0});
  EXPECT_EQ(driver.visibleScreen(), form);
  EXPECT_EQ(form->endTF->text(), "南山区滨海大道3001号");
  // The destination is the stored start read through float, so it equals the float literals
  // widened to double.
  EXPECT_EQ(form->endCoord, (location::Coordinate2D{22.5097f, 113.956f}));
  // Once settle has run, the form has measured the ride: the advance price is no longer 0.00 and
  // the mileage label shows its unit.
  settle();
  EXPECT_THAT(form->advanceNumberLab->text(), Not(HasSubstr("0.00元")));
  EXPECT_THAT(form->mileLab->text(), HasSubstr("公里"));
}

TEST_F(CommonRouteTest, APresentedListClosesItselfOnBackAndOnAChoice) {
  addRow("公司", "22.54", "114.3", "科技园", "57");
  for (const bool choose : {false, true}) {
    SCOPED_TRACE(choose ? "a row" : "Back");
    // Instantiated from the main storyboard and presented rather than pushed, the list has to
    // dismiss itself instead of popping.
    auto presented = ui::ScreenRegistry::shared().instantiate(Ids::kMainIPhone, Ids::kCommonRouteVC);
    ASSERT_TRUE(std::dynamic_pointer_cast<tlvo::CommonRouteVC>(presented));
    root->presentViewController(presented, true);
    ASSERT_EQ(driver.visibleScreen(), presented);
    if (choose) {
      driver.selectRow("tblRoute", {0, 0});
    } else {
      driver.tap("back");
    }
    EXPECT_EQ(driver.visibleScreen(), root);
    // In both cases the navigation stack is untouched, and only the root remains.
    EXPECT_EQ(delegate->mainNavigationController->viewControllers().size(), 1u);
  }
}

}  // namespace
