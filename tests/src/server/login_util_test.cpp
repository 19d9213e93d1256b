/*
 * Tests LoginUtil's login, automatic login, registration, profile update, car-type fetch and
 * choice of the next screen against a local HTTP server whose replies each test sets. The
 * fixture's POST handler records every request path and form body, and answers from the `replies`
 * map keyed by path. Each test starts a LoginUtil call, turns the loop with `settle()`, then
 * checks Preferences, the SQLite tables through DbFile, the rendered window and the top alert. The
 * car-type reply passes through `server.answers`, so a test can hold it back to check the order in
 * which the store is written.
 */
#include "server/login_util.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/order.h"
#include "model/walker_type.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/settings.h"
#include "platform/location/device.h"
#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/render.h"
#include "platform/ui/screen_registry.h"
#include "src/app/app_test_support.h"
#include "src/store/damaged_file.h"
#include "src/store/store_fixture.h"
#include "store/db_file.h"
#include "store/local_tables.h"
#include "store/user_defaults_keys.h"
#include "support/http_test_server.h"

namespace {

using foundation::Preferences;
using foundation::Value;
using testing::HasSubstr;
using testing::Not;
using tlvo::LoginUtil;
using Keys = tlvo::UserDefaultsKeys;
namespace tables = tlvo::tables;

// A successful server reply: `success` 1, a null `error_code`, and the payload under `data`.
Value envelope(const Value& data) {
  return {{"success", 1}, {"error_code", nullptr}, {"data", data}};
}
// A refused server reply: `success` 0, with the code that the failure-text functions map to a
// message (4007, for example, gives the wrong-password text) and null `data`.
Value failure(const Value& code) {
  return {{"success", 0}, {"error_code", code}, {"data", nullptr}};
}

// The customer of a login reply; its id 57 and token "tok-secret-1" are what the tests look for in
// the preferences, the installation, and (for the token) what must never reach the preferences
// file.
Value owner() {
  return {{"id", 57},
          {"name", "张三"},
          {"phone", "13800000000"},
          {"email", "a@b.cn"},
          {"portrait", "http://img/p.jpg"},
          {"token", "tok-secret-1"}};
}

// Builds `count` orders with ids from 900 and a start address ending in the index, so orders(3)
// gives ids 900, 901 and 902, and cached row i can be matched by its text.
Value orders(int count) {
  Value list = Value::array();
  for (int i = 0; i < count; ++i) {
    list.push_back({{"id", 900 + i},
                    {"starting_address", "深圳市, 南山区 " + std::to_string(i)},
                    {"destination_address", "福田区"},
                    {"status", 10},
                    {"bill", {{"total", 35.5}}}});
  }
  return list;
}

// Wraps the given id/name pairs as a successful car-type reply under `walker_types`, each with the
// price written as text.
Value carTypes(const std::vector<std::pair<int, std::string>>& types) {
  Value list = Value::array();
  for (const auto& [id, name] : types) list.push_back({{"id", id}, {"name", name}, {"base_price", "10"}});
  return envelope({{"walker_types", list}});
}

// The app's delegate on a plain screen, with an app server whose replies the test chooses; a path
// without a chosen reply is dropped (a transport failure).
class LoginUtilTest : public testsupport::AppDelegateTest {
 protected:
  // The order matters: the secret keys go to the credential store before any login writes them,
  // the handler is set before the server starts, and the settings point the app at the server's
  // port. The loading overlay is shown last, so every test can check that the flow hides it.
  void SetUp() override {
    AppDelegateTest::SetUp();
    location::Device::shared().reset();
    Preferences::standard().keepInCredentialStore(Keys::kPassword);
    Preferences::standard().keepInCredentialStore(Keys::kUserToken);
    tlvo::registerStartupScreens();
    server.http.Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
      // The car-type request goes through `server.answers` before it is recorded or answered, so a
      // test's `hold()` keeps that reply back until `release()`.
      if (request.path == "/owner/walker-types") server.answers.pass();
      // The handler runs on the server's thread while the test thread reads the same maps, so both
      // sides take this mutex.
      std::lock_guard lock(mutex);
      requests.push_back(request.path);
      // Only the last body per path is kept; a later request to the same path overwrites it.
      forms[request.path] = request.body;
      auto reply = replies.find(request.path);
      // A path with no chosen reply gets status 500 and an empty body; tests erase a reply to get
      // a lost request.
      if (reply == replies.end()) {
        response.status = 500;
        response.set_content("", "text/plain");
        return;
      }
      response.set_content(reply->second.dump(), "application/json");
    });
    server.start();
    foundation::Settings::shared().set("app_server.host", "127.0.0.1");
    foundation::Settings::shared().set("app_server.port", server.port);
    first = std::make_shared<ui::ViewController>();
    delegate->setNavigationControllerRootViewController(first);
    delegate->showLoadingWithTitle("加载数据中。。。。");
  }
  void TearDown() override {
    server.stop();
    foundation::Settings::shared().remove("app_server.host");
    foundation::Settings::shared().remove("app_server.port");
    location::Device::shared().reset();
    AppDelegateTest::TearDown();
  }

  // Prefixes "/" so tests name paths as "owner/login"; the key must match `request.path` exactly
  // for the handler to find it.
  void reply(const std::string& path, const Value& value) {
    std::lock_guard lock(mutex);
    replies["/" + path] = value;
  }
  // Uses `operator[]`, so a path never requested gives an empty string (and adds an empty entry).
  std::string form(const std::string& path) {
    std::lock_guard lock(mutex);
    return forms["/" + path];
  }
  size_t requestCount() {
    std::lock_guard lock(mutex);
    return requests.size();
  }
  // Turns the loop until every request has been answered and its reply handled.
  static void settle() { ASSERT_TRUE(loop().settle()); }

  void login() {
    LoginUtil::loginWithParamAndFromView(
        {{"phone", "13800000000"}, {"password", "123456"}, {"device_type", "ios"}}, first);
  }
  // Reads the rendered window text for the home map screen's storyboard and identifier, rather
  // than checking the navigation stack.
  bool onHomeMap() const {
    return ui::renderWindow().find("Screen OrderMapStoryboard/orderMapVC") != std::string::npos;
  }
  // Gives "" when the top panel is not an alert, so tests compare with "" to check that no alert
  // is up.
  std::string alertMessage() {
    auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver.topPanel());
    return alert ? alert->message() : "";
  }
  // A table that does not exist (getAllList gives no value) counts as no rows.
  static std::vector<tlvo::ListRow> rows(tlvo::SqlName table) {
    return tlvo::DbFile::getAllList(table).value_or(std::vector<tlvo::ListRow>{});
  }

  testsupport::HttpTestServer server;
  std::mutex mutex;
  std::map<std::string, Value> replies;
  std::map<std::string, std::string> forms;
  std::vector<std::string> requests;
  // The root screen that each login starts from; the tests compare the top of the stack with it to
  // see that the flow stayed put.
  std::shared_ptr<ui::ViewController> first;
};

// The rows in orderTable as the file holds them, read past DbFile (which would wait for them); -1
// when there is no such table.
int orderRowsInTheFile() {
  // Opens the data file read-only with SQLite itself. When orderTable is missing, `sqlite3_exec`
  // fails before the callback runs, so `count` keeps -1. The handle is closed on every path,
  // because a failed open may still hand one back.
  sqlite3* db = nullptr;
  int count = -1;
  if (sqlite3_open_v2(tlvo::DbFile::sharedInstance().dataFilePath().c_str(), &db, SQLITE_OPEN_READONLY,
                      nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, "select count(*) from orderTable",
        [](void* out, int, char** values, char**) {
          *static_cast<int*>(out) = std::stoi(values[0]);
          return 0;
        },
        &count, nullptr);
  }
  sqlite3_close(db);
  return count;
}

// The email and device token are set beforehand; the login overwrites the email with the reply's,
// and passes the device token on to the backend installation.
TEST_F(LoginUtilTest, LoginStoresTheCustomerSecretsOnlyInTheCredentialStore) {
  auto& prefs = Preferences::standard();
  prefs.setObjectForKey("old@mail", Keys::kEmail);
  prefs.setObjectForKey("121212121212121212", Keys::kDeviceToken);
  reply("owner/login", envelope({{"orders", orders(0)}, {"owner", owner()}}));
  reply("owner/walker-types", carTypes({{1, "小面包"}}));
  login();
  settle();

  EXPECT_EQ(prefs.objectForKey(Keys::kUserToken), "tok-secret-1");
  EXPECT_EQ(prefs.objectForKey(Keys::kName), "张三");
  EXPECT_EQ(prefs.objectForKey(Keys::kPortrait), "http://img/p.jpg");
  EXPECT_EQ(prefs.objectForKey(Keys::kPhoneNumber), "13800000000");
  EXPECT_EQ(prefs.objectForKey(Keys::kPassword), "123456");
  EXPECT_EQ(prefs.objectForKey(Keys::kEmail), "a@b.cn");
  EXPECT_EQ(prefs.objectForKey(Keys::kUserId), 57);
  EXPECT_TRUE(prefs.boolForKey(Keys::kIsLogin));
  // The login writes the phone under kPhoneNumber only; kPhone stays unset.
  EXPECT_TRUE(prefs.objectForKey(Keys::kPhone).is_null());

  std::string file;
  // Waits for pending writes before reading the file, or the checks below could pass on a file not
  // yet written.
  foundation::waitForWritesTo(prefs.path());
  ASSERT_TRUE(foundation::readFile(prefs.path(), file));
  EXPECT_THAT(file, HasSubstr("13800000000"));
  // The token and password are not in the file because SetUp put their keys in the credential
  // store.
  EXPECT_THAT(file, Not(HasSubstr("tok-secret-1")));
  EXPECT_THAT(file, Not(HasSubstr("123456")));

  auto installation = services::BackendService::currentInstallation();
  EXPECT_EQ(installation->deviceToken(), "121212121212121212");
  EXPECT_EQ(installation->object("custom_id"), 57);
  EXPECT_EQ(installation->object("deviceType"), "ios");
  EXPECT_THAT(form("owner/login"), HasSubstr("device_type=ios"));
  EXPECT_EQ(delegate->loadingView(), nullptr);
  EXPECT_TRUE(onHomeMap()) << ui::renderWindow();

  // Logging out clears the listed keys and the login flag, but keeps the name.
  LoginUtil::removeLoginInfo();
  for (const char* key :
       {Keys::kPhoneNumber, Keys::kPassword, Keys::kPortrait, Keys::kUserToken, Keys::kUserId, Keys::kEmail})
    EXPECT_TRUE(prefs.objectForKey(key).is_null()) << key;
  EXPECT_EQ(prefs.objectForKey(Keys::kName), "张三");
  EXPECT_FALSE(prefs.boolForKey(Keys::kIsLogin));
  // Reloading from storage shows that the credential-store entries are gone too, not just the
  // cached values.
  prefs.reload();
  EXPECT_TRUE(prefs.objectForKey(Keys::kPassword).is_null());
  EXPECT_TRUE(prefs.objectForKey(Keys::kUserToken).is_null());
}

// The toast sits on the screen the login came from; with the car types lost, that screen stays.
TEST_F(LoginUtilTest, ASuccessfulLoginWelcomesTheCustomerByName) {
  // There is no car-type reply here, so that request fails; the toast still shows and `first`
  // stays on top.
  reply("owner/login", envelope({{"orders", orders(0)}, {"owner", owner()}}));
  login();
  settle();
  EXPECT_THAT(ui::renderWindow(), HasSubstr("Toast \"登陆成功 张三\""));
  EXPECT_EQ(delegate->mainNavigationController->topViewController(), first);
}

TEST_F(LoginUtilTest, LoginCachesEveryOrderAndKeepsSavedRoutes) {
  // Seeds one saved route (eight columns) and one stale order row, to show that a login replaces
  // the orders and leaves the routes alone.
  ASSERT_TRUE(tlvo::LocalTables::createLocationTable());
  ASSERT_TRUE(tlvo::DbFile::insertList(tables::kLocationTable, tables::kLocationColumns,
                                       std::vector<std::string>(8, "route")));
  ASSERT_TRUE(tlvo::LocalTables::createOrderTable());
  ASSERT_TRUE(tlvo::DbFile::insertList(tables::kOrderTable, std::array<tlvo::SqlName, 1>{"order_id"},
                                       std::vector<std::string>{"stale"}));

  // Two logins in a row: the first replaces the stale row with 3 orders, the second leaves an
  // empty orderTable, and the one route row survives both.
  for (int count : {3, 0}) {
    SCOPED_TRACE(count);
    reply("owner/login", envelope({{"orders", orders(count)}, {"owner", owner()}}));
    reply("owner/walker-types", carTypes({{1, "小面包"}}));
    login();
    settle();

    auto cached = rows(tables::kOrderTable);
    ASSERT_EQ(cached.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      // Column 2 holds the start address and column 15 the order id, written as text.
      EXPECT_EQ(cached[i][2], "深圳市, 南山区 " + std::to_string(i));  // startAddress
      EXPECT_EQ(cached[i][15], std::to_string(900 + i));               // order_id
    }
    EXPECT_EQ(rows(tables::kLocationTable).size(), 1u);
  }
}

// The car types the next screen reads are written first; the order rows follow once the car-type
// request has ended, or as soon as something reads them.
TEST_F(LoginUtilTest, TheOrderRowsWaitForTheCarTypesButNeverKeepAReaderFromThem) {
  reply("owner/login", envelope({{"orders", orders(3)}, {"owner", owner()}}));
  reply("owner/walker-types", carTypes({{1, "小面包"}}));
  // Becomes true once the login reply has been handled, even while the car-type reply is still
  // held.
  auto loginHandled = [] { return Preferences::standard().boolForKey(Keys::kIsLogin); };

  server.answers.hold();  // the car types
  login();
  ASSERT_TRUE(loop().runUntil(loginHandled));
  // -1 means orderTable does not exist in the file yet: the rows wait for the car types.
  EXPECT_EQ(orderRowsInTheFile(), -1) << "the rows went before the car types";
  server.answers.release();
  settle();
  EXPECT_EQ(orderRowsInTheFile(), 3) << "the rows were not written once the car types were";
  EXPECT_EQ(rows(tables::kWalkerTypesTable).size(), 1u);
  EXPECT_TRUE(onHomeMap());

  // Second round. The login flag is reset so that `runUntil` waits for this login and not the
  // previous one.
  reply("owner/login", envelope({{"orders", orders(2)}, {"owner", owner()}}));
  delegate->setNavigationControllerRootViewController(first);
  Preferences::standard().setBoolForKey(false, Keys::kIsLogin);
  server.answers.hold();  // the car types
  login();
  ASSERT_TRUE(loop().runUntil(loginHandled));
  // A DbFile read while the car types are held still returns the 2 new rows: a reader makes them
  // go in rather than waiting.
  EXPECT_EQ(rows(tables::kOrderTable).size(), 2u);
  server.answers.release();
  settle();
  EXPECT_EQ(orderRowsInTheFile(), 2);
  EXPECT_EQ(rows(tables::kWalkerTypesTable).size(), 1u);
}

TEST_F(LoginUtilTest, CarTypesReplaceTheRowsInOrderOnlyWhenThereAreSome) {
  // Creates the table first so that its column positions are set for the checks below.
  tlvo::LocalTables::createWalkerTypesTable();
  reply("owner/walker-types", carTypes({{3, "中面包"}, {1, "小面包"}, {7, "出租车"}}));
  LoginUtil::getWalkerTypefromVC(first);
  settle();
  auto stored = rows(tables::kWalkerTypesTable);
  ASSERT_EQ(stored.size(), 3u);
  // Rows keep the reply's order (ids 3, 1, 7); column 6 is the type id and column 10 the name.
  EXPECT_EQ(stored[0][6], "3");  // typeId
  EXPECT_EQ(stored[1][6], "1");
  EXPECT_EQ(stored[2][10], "出租车");  // name
  EXPECT_TRUE(onHomeMap());
  // With no location fix, the stored latitude and the sent latitude are both 0.
  EXPECT_EQ(Preferences::standard().floatForKey(Keys::kLatitudeNow), 0.0f);
  EXPECT_THAT(form("owner/walker-types"), HasSubstr("latitude=0"));

  // An empty list keeps the rows and still moves on.
  delegate->setNavigationControllerRootViewController(first);
  // An empty car-type list leaves the 3 stored rows and still goes to the home map.
  reply("owner/walker-types", carTypes({}));
  LoginUtil::getWalkerTypefromVC(first);
  settle();
  EXPECT_EQ(rows(tables::kWalkerTypesTable).size(), 3u);
  EXPECT_TRUE(onHomeMap());

  // A failed reply or a failed transport keeps the rows and the screen.
  for (const Value& answer : {failure(5000), Value()}) {
    delegate->setNavigationControllerRootViewController(first);
    if (answer.is_null()) {
      std::lock_guard lock(mutex);
      replies.erase("/owner/walker-types");
    } else {
      reply("owner/walker-types", answer);
    }
    LoginUtil::getWalkerTypefromVC(first);
    settle();
    EXPECT_EQ(rows(tables::kWalkerTypesTable).size(), 3u);
    EXPECT_EQ(delegate->mainNavigationController->topViewController(), first);
  }
}

// The fix 22.5431 is stored as a float; the form must carry "22.5431", the shortest digits that
// read back as that float, not its longer widened double expansion.
TEST_F(LoginUtilTest, CarTypeFetchSendsItsStoredFloatPositionInTheFloatsOwnDigits) {
  auto& device = location::Device::shared();
  device.setAuthorizationStatus(location::AuthorizationStatus::authorizedWhenInUse);
  device.setLastFix(location::Location(22.5431, 114.0579));
  reply("owner/walker-types", carTypes({{1, "小面包"}}));
  LoginUtil::getWalkerTypefromVC(first);
  settle();
  EXPECT_EQ(Preferences::standard().floatForKey(Keys::kLatitudeNow), 22.5431f);
  EXPECT_THAT(form("owner/walker-types"), HasSubstr("latitude=22.5431&longitude=114.0579"));
}

TEST_F(LoginUtilTest, CarTypeFetchWithLocationOffOrOffline) {
  // With location services off, the alert shows at once, before `settle`, and the request is still
  // sent with a zero position.
  location::Device::shared().setServicesEnabled(false);
  reply("owner/walker-types", carTypes({{1, "小面包"}}));
  LoginUtil::getWalkerTypefromVC(first);
  EXPECT_EQ(alertMessage(), "您的地图定位没有打开");
  settle();
  EXPECT_THAT(form("owner/walker-types"), HasSubstr("longitude=0"));
  driver.pressAlertButton(0);

  delegate->setNavigationControllerRootViewController(first);
  location::Device::shared().setServicesEnabled(true);
  // When unreachable, a single-button alert with no cancel index shows; `requestCount` stays at 1
  // (the earlier request), so no car-type request is sent offline.
  net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
  LoginUtil::getWalkerTypefromVC(first);
  auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver.topPanel());
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "网路状态");
  EXPECT_EQ(alert->message(), "网络繁忙，请稍后再试.");
  EXPECT_EQ(alert->cancelButtonIndex(), -1);
  EXPECT_EQ(alert->numberOfButtons(), 1);
  settle();
  EXPECT_EQ(requestCount(), 1u);
  EXPECT_EQ(delegate->mainNavigationController->topViewController(), first);
}

// The last screen's name and the stack depth pick where a login returns. For example,
// "estimateCostVC" with 4 screens pops back to index 2, and "TaxiInfoViewController" with 3 pops
// to index 1. When the stack is too short for that index, or the name is another one, the home map
// becomes the only screen.
TEST_F(LoginUtilTest, NextScreenAfterLogin) {
  struct Case {
    const char* name;
    size_t stackSize;
    int expectedIndex;  // -1: the home map becomes the root
  };
  const Case cases[] = {
      {"estimateCostVC", 4, 2},  {"TaxiInfoViewController", 3, 1},  {"OrderMapVC", 4, -1}, {"", 1, -1},
      {"estimateCostVC", 2, -1}, {"TaxiInfoViewController", 1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.stackSize));
    std::vector<std::shared_ptr<ui::ViewController>> stack{std::make_shared<ui::ViewController>()};
    delegate->setNavigationControllerRootViewController(stack[0]);
    for (size_t i = 1; i < c.stackSize; ++i) {
      stack.push_back(std::make_shared<ui::ViewController>());
      delegate->mainNavigationController->pushViewController(stack.back(), false);
    }
    delegate->strCurrentVC_name = c.name;
    LoginUtil::switchTODifferentPage();
    // Lets the deferred navigation of `switchTODifferentPage` run before the stack is read.
    advance(1);
    auto navigation = delegate->mainNavigationController;
    if (c.expectedIndex < 0) {
      EXPECT_TRUE(onHomeMap());
      EXPECT_EQ(navigation->viewControllers().size(), 1u);
    } else {
      EXPECT_EQ(navigation->viewControllers().size(), static_cast<size_t>(c.expectedIndex) + 1);
      EXPECT_EQ(navigation->topViewController(), stack[c.expectedIndex]);
    }
  }
}

// Each flow maps its own codes: 4007 and 4005 only change the login text, 4008 changes
// registration and profile, and 4002 only registration; an unknown text or no code gives each
// flow's general failure text.
TEST_F(LoginUtilTest, FailureTextsByErrorCode) {
  struct Case {
    tlvo::ErrorText code;
    const char* login;
    const char* registration;
    const char* profile;
  };
  const Case cases[] = {
      {"4007", "密码错误，请重新输入", "注册不成功！", "修改不成功！"},
      {"4005", "这个登陆名不存在！", "注册不成功！", "修改不成功！"},
      {"4008", "登陆失败！", "验证码错误，请重新生成验证码", "验证码错误，请重新生成验证码"},
      {"4002", "登陆失败！", "当前手机号码已被注册!", "修改不成功！"},
      {"暂无数据", "登陆失败！", "注册不成功！", "修改不成功！"},
      {std::nullopt, "登陆失败！", "注册不成功！", "修改不成功！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code.value_or("none"));
    EXPECT_EQ(LoginUtil::loginFailureText(c.code), c.login);
    EXPECT_EQ(LoginUtil::registerFailureText(c.code), c.registration);
    EXPECT_EQ(LoginUtil::updateProfileFailureText(c.code), c.profile);
  }
}

// A refused login still dropped the cached orders: with no orderTable, getAllList gives no value
// at all.
TEST_F(LoginUtilTest, FailedLoginAlertsAndHidesTheOverlay) {
  reply("owner/login", failure(4007));
  login();
  settle();
  EXPECT_EQ(alertMessage(), "密码错误，请重新输入");
  EXPECT_EQ(delegate->loadingView(), nullptr);
  EXPECT_EQ(delegate->mainNavigationController->topViewController(), first);
  // The caches were dropped all the same.
  EXPECT_FALSE(tlvo::DbFile::getAllList(tables::kOrderTable).has_value());
}

// An automatic login lost in transport keeps the stored login. Started online, it sends one
// request and hides the overlay. Started offline, it sends two login requests, and the overlay
// stays.
TEST_F(LoginUtilTest, LoginLostInTransportKeepsTheStoredLoginAndTheOverlayOnlyWhenStartedOffline) {
  auto& prefs = Preferences::standard();
  for (bool online : {true, false}) {
    SCOPED_TRACE(online);
    prefs.setObjectForKey("13800000000", Keys::kPhoneNumber);
    prefs.setObjectForKey("123456", Keys::kPassword);
    net::Reachability::shared().setStatus(online ? net::Reachability::Status::reachable
                                                 : net::Reachability::Status::notReachable);
    delegate->showLoadingWithTitle("x");
    LoginUtil::autoLoginWithParamAndFromView(
        {{"phone", "13800000000"}, {"password", "123456"}, {"device_type", "ios"}}, first);
    settle();
    EXPECT_EQ(delegate->loadingView() != nullptr, !online);
    EXPECT_EQ(delegate->mainNavigationController->topViewController(), first);
    EXPECT_EQ(prefs.objectForKey(Keys::kPassword), "123456");
    EXPECT_EQ(requests, std::vector<std::string>(online ? 1 : 2, "/owner/login"));
  }
}

TEST_F(LoginUtilTest, RefusedLogin) {
  struct Case {
    const char* what;
    Value reply;
    const char* alert;
  };
  // Ids the login must refuse: a missing id, 1e308 (beyond any integer), and -2^63 written as a
  // double.
  Value nameless = owner();
  nameless.erase("id");
  Value huge = owner(), belowRange = owner();
  huge["id"] = 1e308;
  belowRange["id"] = -9223372036854775808.0;  // -2^63 as a double
  const Case cases[] = {
      {"wrong password", failure(4007), "密码错误，请重新输入"},
      {"no such name", failure(4005), "这个登陆名不存在！"},
      {"reply without a customer id", envelope({{"orders", orders(1)}, {"owner", nameless}}), "登陆失败！"},
      {"customer id 1e308", envelope({{"orders", orders(1)}, {"owner", huge}}), "登陆失败！"},
      {"customer id -2^63 as a double", envelope({{"orders", orders(1)}, {"owner", belowRange}}),
       "登陆失败！"},
  };
  auto& prefs = Preferences::standard();
  for (const auto& c : cases) {
    // Each refusal is tried both from a screen and as an automatic start, since the two handle a
    // refusal differently.
    for (bool automatic : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (automatic ? ", automatic" : ", from a screen"));
      delegate->setNavigationControllerRootViewController(first);
      delegate->showLoadingWithTitle("x");
      prefs.setObjectForKey("13800000000", Keys::kPhoneNumber);
      prefs.setObjectForKey("654321", Keys::kPassword);
      reply("owner/login", c.reply);
      reply("owner/walker-types", carTypes({{1, "小面包"}}));
      const Value params = {{"phone", "13800000000"}, {"password", "654321"}, {"device_type", "ios"}};
      if (automatic) {
        LoginUtil::autoLoginWithParamAndFromView(params, first);
      } else {
        LoginUtil::loginWithParamAndFromView(params, first);
      }
      settle();

      EXPECT_EQ(alertMessage(), c.alert);
      EXPECT_EQ(delegate->loadingView(), nullptr);
      EXPECT_FALSE(prefs.boolForKey(Keys::kIsLogin));
      EXPECT_TRUE(prefs.objectForKey(Keys::kUserId).is_null());
      // After an automatic refusal, the stored phone and password are cleared and the start goes
      // on as a guest's (car types loaded, home map). A refusal from a screen keeps the password
      // and leaves that screen on top.
      if (automatic) {
        // The stored login goes, and the start goes on as a guest's.
        EXPECT_TRUE(prefs.objectForKey(Keys::kPassword).is_null());
        EXPECT_TRUE(prefs.objectForKey(Keys::kPhoneNumber).is_null());
        EXPECT_EQ(rows(tables::kWalkerTypesTable).size(), 1u);
        EXPECT_TRUE(onHomeMap()) << ui::renderWindow();
      } else {
        EXPECT_EQ(prefs.objectForKey(Keys::kPassword), "654321");
        EXPECT_EQ(delegate->mainNavigationController->topViewController(), first);
      }
      // Dismisses the alert so the next case's `alertMessage` sees only its own alert.
      driver.pressAlertButton(0);
    }
  }
}

// The customer id of a login reply is a whole number from 1 to 2^63 - 1, kept as that integer
// whatever form the reply wrote it in; any other id is no customer. A float is whole only below
// 2^53: 2^53 + 1 written as a float reads as 2^53.
TEST_F(LoginUtilTest, TheCustomerIdIsAWholeNumberFromOneAndIsKeptAsThatInteger) {
  // Worked bounds: 9007199254740991.0 (2^53 - 1) is kept, and 9007199254740992.0 (2^53) is
  // refused, since a double that large no longer tells neighbouring integers apart. Text counts
  // only when all of it is the number, so "57" is kept and "57abc" refused.
  struct Case {
    const char* what;
    Value id;
    std::optional<long long> kept;  // none: refused
  };
  const Case cases[] = {
      {"1", 1, 1},
      {"2^63 - 1", Value(std::numeric_limits<std::int64_t>::max()), std::numeric_limits<std::int64_t>::max()},
      {"the whole text of a number", "57", 57},
      {"12.0", 12.0, 12},
      {"2^53 - 1 as a float", 9007199254740991.0, 9007199254740991LL},
      {"0", 0, std::nullopt},
      {"-1", -1, std::nullopt},
      {"-2^63", Value(std::numeric_limits<std::int64_t>::min()), std::nullopt},
      {"2^63", Value(std::uint64_t{1} << 63), std::nullopt},
      {"a fraction", 1.5, std::nullopt},
      {"0.0", 0.0, std::nullopt},
      {"2^53 as a float", 9007199254740992.0, std::nullopt},
      {"text that is no number", "abc", std::nullopt},
      {"a number with text after it", "57abc", std::nullopt},
      {"true", true, std::nullopt},
  };
  auto& prefs = Preferences::standard();
  reply("owner/walker-types", carTypes({{1, "小面包"}}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the previous case's login so that its user id and flag cannot pass for this case's.
    LoginUtil::removeLoginInfo();
    delegate->setNavigationControllerRootViewController(first);
    delegate->showLoadingWithTitle("x");
    Value customer = owner();
    customer["id"] = c.id;
    reply("owner/login", envelope({{"orders", orders(0)}, {"owner", customer}}));
    login();
    settle();

    // For a refused id, the alert shows, nothing is stored, and `first` stays; the alert is
    // dismissed before the next case.
    if (!c.kept) {
      EXPECT_EQ(alertMessage(), "登陆失败！");
      EXPECT_TRUE(prefs.objectForKey(Keys::kUserId).is_null());
      EXPECT_FALSE(prefs.boolForKey(Keys::kIsLogin));
      EXPECT_EQ(delegate->mainNavigationController->topViewController(), first);
      driver.pressAlertButton(0);
      continue;
    }
    EXPECT_EQ(alertMessage(), "");
    const Value stored = prefs.objectForKey(Keys::kUserId);
    // The id is stored as an integer even when the reply wrote "57" or 12.0, and the
    // installation's custom_id gets the same number.
    EXPECT_TRUE(stored.is_number_integer()) << stored.dump();
    EXPECT_EQ(prefs.stringForKey(Keys::kUserId), std::to_string(*c.kept));
    EXPECT_EQ(services::BackendService::currentInstallation()->object("custom_id"), *c.kept);
    EXPECT_TRUE(prefs.boolForKey(Keys::kIsLogin));
    EXPECT_TRUE(onHomeMap()) << ui::renderWindow();
  }
}

TEST_F(LoginUtilTest, GuestStartLoadsCarTypesOnly) {
  reply("owner/walker-types", carTypes({{1, "小面包"}}));
  // Parameters without a password make a guest start: the only request is for the car types.
  LoginUtil::loginWithParamAndFromView({{"phone", "13800000000"}}, first);
  settle();
  EXPECT_EQ(requests, std::vector<std::string>{"/owner/walker-types"});
  EXPECT_EQ(rows(tables::kWalkerTypesTable).size(), 1u);
  EXPECT_TRUE(onHomeMap());
  EXPECT_EQ(delegate->loadingView(), nullptr);
  EXPECT_FALSE(Preferences::standard().boolForKey(Keys::kIsLogin));
}

// The splash is no place to stay: car types that do not come still lead on to the home map.
TEST_F(LoginUtilTest, FromTheSplashLostCarTypesStillLeadToTheHomeMap) {
  // Every mix of guest or signed-in start with a lost or refused car-type reply still reaches the
  // home map with the overlay hidden and no car-type rows stored.
  const Value stored = {{"phone", "13800000000"}, {"password", "123456"}, {"device_type", "ios"}};
  for (bool guest : {true, false}) {
    for (bool transport : {true, false}) {
      SCOPED_TRACE(std::string(guest ? "guest" : "signed in") + (transport ? ", lost" : ", refused"));
      delegate->setNavigationControllerRootViewController(first);
      delegate->showLoadingWithTitle("x");
      reply("owner/login", envelope({{"orders", orders(0)}, {"owner", owner()}}));
      if (transport) {
        std::lock_guard lock(mutex);
        replies.erase("/owner/walker-types");
      } else {
        reply("owner/walker-types", failure(5000));
      }
      // An empty object is a guest's start; only the signed-in start sets the login flag.
      LoginUtil::autoLoginWithParamAndFromView(guest ? Value::object() : stored, first);
      settle();
      EXPECT_EQ(delegate->loadingView(), nullptr);
      EXPECT_TRUE(onHomeMap()) << ui::renderWindow();
      EXPECT_TRUE(rows(tables::kWalkerTypesTable).empty());
      EXPECT_EQ(Preferences::standard().boolForKey(Keys::kIsLogin), !guest);
    }
  }
}

// A local file that cannot be read is set aside at launch (kept, never deleted) and a new one begun:
// the car types and orders come again, the saved routes stay when their table still reads, and the
// person is told once when they are lost. The check runs on the store worker, not in the launch
// call; whatever reads the file after the call sees the new one.
TEST_F(LoginUtilTest, ALaunchRebuildsALocalFileThatCannotBeRead) {
  namespace fs = std::filesystem;
  struct Case {
    const char* damage;
    bool routesKept;
  };
  // Each damage kind breaks the file in its own way; only "orders" leaves the routes table
  // readable, so only that case keeps its route.
  const Case cases[] = {{"garbage", false}, {"truncated", false}, {"folder", false}, {"orders", true}};
  const std::string path = tlvo::DbFile::sharedInstance().dataFilePath();
  const Value stored = {{"phone", "13800000000"}, {"password", "123456"}, {"device_type", "ios"}};
  reply("owner/login", envelope({{"orders", orders(3)}, {"owner", owner()}}));
  reply("owner/walker-types", carTypes({{1, "小面包"}, {2, "金杯"}}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    // Removes the previous case's set-aside file so that the exists checks speak of this launch
    // only.
    fs::remove_all(path + ".damaged");
    const auto size = storetest::fileWithARouteAndManyOrders();
    // More than 16384 bytes ensures the damage falls in a file of many pages, not one page.
    ASSERT_GT(size, 16384u);  // many pages
    storetest::damageTheFile(c.damage, size);
    delegate->setNavigationControllerRootViewController(first);
    delegate->showLoadingWithTitle("x");

    // The gate holds the store worker, so the checks just below see the state left by the launch
    // call alone.
    storetest::StoreWorkerGate gate;
    LoginUtil::autoLoginWithParamAndFromView(stored, first);
    // The check waits behind the gate: the launch call left the file where it was and told nothing.
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path + ".damaged"));
    EXPECT_EQ(alertMessage(), "");
    gate.open();  // reached only when the launch call did not wait for the store worker
    // A read at once waits for the check and sees the new file: the routes at most, the caches come
    // with the login.
    EXPECT_EQ(storetest::tableNames(),
              c.routesKept ? std::vector<std::string>{"locationTable"} : std::vector<std::string>{});
    // After the first read, the damaged file has been moved to the ".damaged" path rather than
    // deleted.
    EXPECT_TRUE(fs::exists(path + ".damaged"));
    settle();

    EXPECT_TRUE(onHomeMap()) << ui::renderWindow();
    EXPECT_EQ(rows(tables::kWalkerTypesTable).size(), 2u);
    EXPECT_EQ(rows(tables::kOrderTable).size(), 3u);
    EXPECT_EQ(rows(tables::kLocationTable).size(), c.routesKept ? 1u : 0u);
    EXPECT_EQ(alertMessage(), c.routesKept ? "" : LoginUtil::kLocalDataLostText);
    if (!c.routesKept) driver.pressAlertButton(0);

    // Told once: the next launch finds a good file.
    delegate->setNavigationControllerRootViewController(first);
    LoginUtil::autoLoginWithParamAndFromView(stored, first);
    settle();
    EXPECT_EQ(alertMessage(), "");
    // No ".damaged-2" file: the second launch found the rebuilt file readable and set nothing
    // aside.
    EXPECT_FALSE(fs::exists(path + ".damaged-2"));
    // Clears the in-memory car types between cases, so the next case's checks rest only on what
    // its own launch loads.
    if (auto app = tlvo::sharedAppDelegate()) app->walkerTyperArray.clear();
  }
}

// A store that cannot write (a full disk): the car types of the reply still reach the home map.
TEST_F(LoginUtilTest, CarTypesReachTheHomeMapWhenTheStoreCannotWrite) {
  reply("owner/walker-types", carTypes({{1, "小面包"}, {2, "金杯"}}));
  // Sets RLIMIT_FSIZE's soft limit to 0 so that any write growing a file fails. SIGXFSZ is ignored
  // so that such a write returns an error instead of killing the process. Both are restored right
  // after `settle`, before the checks read anything.
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  rlimit none = limit;
  none.rlim_cur = 0;  // no file may grow
  auto previous = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &none);
  LoginUtil::loginWithParamAndFromView({{"phone", "13800000000"}}, first);
  settle();
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, previous);

  // The table stays empty, yet the home map lists both types from the in-memory array that was
  // filled from the reply.
  EXPECT_TRUE(rows(tables::kWalkerTypesTable).empty());
  ASSERT_TRUE(onHomeMap()) << ui::renderWindow();
  EXPECT_NE(alertMessage(), "车型数据没有请求到");
  EXPECT_THAT(ui::renderWindow(), HasSubstr("金杯"));
  ASSERT_EQ(delegate->walkerTyperArray.size(), 2u);
  EXPECT_EQ(delegate->walkerTyperArray[1]->name, "金杯");
}

TEST_F(LoginUtilTest, RegistrationLogsInWithItsPhoneAndPassword) {
  // Registration returns null data; the flow then logs in with the registration's own phone and
  // password.
  reply("owner/register", envelope(nullptr));
  reply("owner/login", envelope({{"orders", orders(1)}, {"owner", owner()}}));
  reply("owner/walker-types", carTypes({{1, "小面包"}}));
  LoginUtil::registerOwnerWithParamAndFromView(
      {{"phone", "13800000000"}, {"password", "123456"}, {"name", "张三"}, {"verify_code", "1234"}}, first);
  settle();
  EXPECT_THAT(form("owner/login"), HasSubstr("password=123456"));
  EXPECT_EQ(Preferences::standard().objectForKey(Keys::kUserId), 57);
  EXPECT_TRUE(onHomeMap());
}

TEST_F(LoginUtilTest, RegistrationWhoseLoginFailsIsNotLoggedIn) {
  // The login after registration fails in two ways: refused with 4005, or lost when its reply is
  // erased.
  for (bool transport : {false, true}) {
    SCOPED_TRACE(transport);
    delegate->showLoadingWithTitle("x");
    reply("owner/register", envelope(nullptr));
    if (transport) {
      std::lock_guard lock(mutex);
      replies.erase("/owner/login");
    } else {
      reply("owner/login", failure(4005));
    }
    LoginUtil::registerOwnerWithParamAndFromView(
        {{"phone", "13800000000"}, {"password", "123456"}, {"name", "张三"}}, first);
    settle();
    // The registration toast shows even though the login that follows fails.
    EXPECT_THAT(ui::renderWindow(), HasSubstr("注册成功 张三"));
    EXPECT_FALSE(Preferences::standard().boolForKey(Keys::kIsLogin));
    EXPECT_EQ(delegate->loadingView(), nullptr);
    // Dismisses an alert if one is up, so the next round starts with none.
    if (driver.topPanel()) driver.pressAlertButton(0);
  }
}

TEST_F(LoginUtilTest, RegistrationFailureAlerts) {
  reply("owner/register", failure(4002));
  LoginUtil::registerOwnerWithParamAndFromView({{"phone", "13800000000"}, {"password", "1"}}, first);
  settle();
  // Code 4002 gives the registration text, not the login one; the overlay is hidden and no login
  // happens.
  EXPECT_EQ(alertMessage(), "当前手机号码已被注册!");
  EXPECT_EQ(delegate->loadingView(), nullptr);
  EXPECT_FALSE(Preferences::standard().boolForKey(Keys::kIsLogin));
}

// A successful update stores the sent fields. The portrait that was not sent ends up unset, and
// the login flag is set.
TEST_F(LoginUtilTest, ProfileUpdateStoresTheDictionary) {
  auto& prefs = Preferences::standard();
  prefs.setObjectForKey("http://old.jpg", Keys::kPortrait);
  reply("/owner/update-profile", envelope(nullptr));
  LoginUtil::updateProfileParamAndFromView({{"phone", "139"}, {"name", "李四"}, {"email", "x@y.cn"}}, first);
  settle();
  EXPECT_EQ(prefs.objectForKey(Keys::kPhone), "139");
  EXPECT_EQ(prefs.objectForKey(Keys::kName), "李四");
  EXPECT_EQ(prefs.objectForKey(Keys::kEmail), "x@y.cn");
  EXPECT_TRUE(prefs.objectForKey(Keys::kPortrait).is_null());
  EXPECT_TRUE(prefs.boolForKey(Keys::kIsLogin));

  // A refused update (4008) alerts with the code text and leaves the stored name as it was.
  reply("/owner/update-profile", failure(4008));
  LoginUtil::updateProfileParamAndFromView({{"name", "王五"}}, first);
  settle();
  EXPECT_EQ(alertMessage(), "验证码错误，请重新生成验证码");
  EXPECT_EQ(prefs.objectForKey(Keys::kName), "李四");
}

TEST_F(LoginUtilTest, OperationsNothingCalls) {
  // Pushes the home map onto `first` rather than replacing the root, so the stack holds two
  // screens.
  LoginUtil::jumpToSuccessfromView(first);
  advance(1);
  auto stack = delegate->mainNavigationController->viewControllers();
  ASSERT_EQ(stack.size(), 2u);
  EXPECT_EQ(stack[1]->storyboardName(), "OrderMapStoryboard");
  EXPECT_EQ(stack[1]->storyboardIdentifier(), "orderMapVC");

  EXPECT_FALSE(LoginUtil::orderQueey());
  EXPECT_EQ(delegate->loadingView(), nullptr);

  // The saved routes' table with its eight columns, made once.
  for (int run = 0; run < 2; ++run) ASSERT_TRUE(LoginUtil::createDB());
  ASSERT_TRUE(tlvo::DbFile::insertList(tables::kLocationTable, tables::kLocationColumns,
                                       std::vector<std::string>(8, "route")));
  EXPECT_EQ(rows(tables::kLocationTable).size(), 1u);
}

}  // namespace
