// The launched app against the sandbox over loopback: the splash logs in with the stored phone and
// password, rebuilds the local caches and opens the home map; without them it starts as a guest.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "booking/add_route_vc.h"
#include "booking/common_route_vc.h"
#include "e2e/sandbox_app_test.h"
#include "navigation/base_view_controller.h"
#include "navigation/order_status_switch_manager.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/credential_store.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/preferences.h"
#include "platform/net/http_client.h"
#include "platform/net/reachability.h"
#include "platform/ui/alert.h"
#include "platform/ui/render.h"
#include "platform/ui/screen_registry.h"
#include "server/login_util.h"
#include "server/response_model.h"
#include "store/db_file.h"
#include "store/local_tables.h"
#include "store/user_defaults_keys.h"
#include "support/rides.h"

namespace {

using foundation::Preferences;
using Keys = tlvo::UserDefaultsKeys;
using Ids = tlvo::StoryboardScreenIds;
namespace tables = tlvo::tables;

// The demo customer's id in the sandbox; logging in as 13800000000 with 123456 is expected to
// store it as the user id.
constexpr long long kDemoCustomer = 57;

class LoginLaunchEndToEnd : public testsupport::SandboxAppTest {
 protected:
  // True once the rendered window lists the home map screen; the launch helpers wait on it.
  static bool onHomeMap() {
    return ui::renderWindow().find("Screen OrderMapStoryboard/orderMapVC") != std::string::npos;
  }
  // The drain after the map shows lets work queued behind it run, so the checks see the launch's
  // caches and preferences complete.
  void launchUntilHomeMap() {
    ui::Application::shared().launch();
    ASSERT_TRUE(loop().runUntil(onHomeMap)) << ui::renderWindow();
    loop().drain();
  }
  // A table that does not exist reads as no rows, so a missing table counts as zero instead of
  // failing.
  static size_t rowCount(tlvo::SqlName table) {
    return tlvo::DbFile::getAllList(table).value_or(std::vector<tlvo::ListRow>{}).size();
  }
};

TEST_F(LoginLaunchEndToEnd, StoredPhoneAndPasswordLogInAndOpenTheHomeMap) {
  auto& prefs = Preferences::standard();
  prefs.setObjectForKey("13800000000", Keys::kPhoneNumber);
  prefs.setObjectForKey("123456", Keys::kPassword);
  // One row of eight "route" values is in the location table before launch; the launch is expected
  // to leave exactly one row there.
  ASSERT_TRUE(tlvo::LocalTables::createLocationTable());
  ASSERT_TRUE(tlvo::DbFile::insertList(tables::kLocationTable, tables::kLocationColumns,
                                       std::vector<std::string>(8, "route")));

  launchUntilHomeMap();

  EXPECT_EQ(prefs.integerForKey(Keys::kUserId), kDemoCustomer);
  EXPECT_TRUE(prefs.boolForKey(Keys::kIsLogin));
  EXPECT_FALSE(prefs.stringForKey(Keys::kUserToken).value_or("").empty());
  // Asserted non-empty so the row count below cannot pass as zero against zero.
  ASSERT_FALSE(server->store().ordersOfOwner(kDemoCustomer).empty());
  EXPECT_EQ(rowCount(tables::kOrderTable), server->store().ordersOfOwner(kDemoCustomer).size());
  EXPECT_EQ(rowCount(tables::kWalkerTypesTable), server->store().walkerTypes().size());
  EXPECT_EQ(rowCount(tables::kLocationTable), 1u);
  // No loading view is left once the launch has finished.
  EXPECT_EQ(delegate->loadingView(), nullptr);
  EXPECT_EQ(services::BackendService::currentInstallation()->object("custom_id"), kDemoCustomer);
}

TEST_F(LoginLaunchEndToEnd, WithoutAPasswordTheAppStartsAsAGuest) {
  Preferences::standard().setObjectForKey("13800000000", Keys::kPhoneNumber);

  launchUntilHomeMap();

  EXPECT_FALSE(Preferences::standard().boolForKey(Keys::kIsLogin));
  EXPECT_TRUE(Preferences::standard().objectForKey(Keys::kUserId).is_null());
  // No value at all, not an empty list: a guest start does not create the order table.
  EXPECT_FALSE(tlvo::DbFile::getAllList(tables::kOrderTable).has_value());
  // The walker types are fetched for a guest too.
  EXPECT_EQ(rowCount(tables::kWalkerTypesTable), server->store().walkerTypes().size());
  EXPECT_EQ(delegate->loadingView(), nullptr);
}

// Preferences that say signed in, with the credential file gone or damaged: no password to log in
// with and no token for requests, so the launch is a guest's and the login's preferences go.
class LostCredentialsLaunch : public LoginLaunchEndToEnd, public testing::WithParamInterface<std::string> {};

// The parameter is "missing" (the credential file deleted) or "damaged" (the file cut off
// mid-JSON).
TEST_P(LostCredentialsLaunch, SignedInPreferencesStartAsAGuest) {
  const std::string credentials = GetParam();
  auto& prefs = Preferences::standard();
  prefs.setObjectForKey("13800000000", Keys::kPhoneNumber);
  prefs.setObjectForKey(kDemoCustomer, Keys::kUserId);
  prefs.setObjectForKey("http://img/p.jpg", Keys::kPortrait);
  prefs.setBoolForKey(true, Keys::kIsLogin);
  // With the password and token out of the preferences, only the credential store could supply
  // them, and that store is emptied or broken below.
  prefs.removeObjectForKey(Keys::kPassword);
  prefs.removeObjectForKey(Keys::kUserToken);
  // Written out before the credential file changes and the app launches.
  prefs.synchronize();
  auto& store = foundation::CredentialStore::shared();
  if (credentials == "damaged") {
    std::ofstream(store.path(), std::ios::trunc) << "{\"password\": \"1234";
  } else {
    std::filesystem::remove(store.path());
  }
  // The shared store reads its file again, so it holds what the file now says instead of what it
  // read earlier.
  store.reload();

  launchUntilHomeMap();

  EXPECT_FALSE(prefs.boolForKey(Keys::kIsLogin));
  for (const char* key : {Keys::kUserId, Keys::kPhoneNumber, Keys::kPortrait})
    EXPECT_TRUE(prefs.objectForKey(key).is_null()) << key;
  EXPECT_EQ(rowCount(tables::kWalkerTypesTable), server->store().walkerTypes().size());
  EXPECT_EQ(delegate->loadingView(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Credentials, LostCredentialsLaunch, testing::Values("missing", "damaged"));

// A password changed elsewhere: the stored login is refused once, then gone.
TEST_F(LoginLaunchEndToEnd, AStoredLoginTheServerRefusesIsRemovedAndTheStartGoesOnAsAGuest) {
  // The server knows this phone but not this password, so the stored login is refused at launch.
  auto& prefs = Preferences::standard();
  prefs.setObjectForKey("13800000000", Keys::kPhoneNumber);
  prefs.setObjectForKey("not-the-password", Keys::kPassword);

  launchUntilHomeMap();
  // The refusal's alert is the window's top panel once the launch reaches the home map.
  auto alert = std::dynamic_pointer_cast<ui::AlertView>(window()->topPanel());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message(), "密码错误，请重新输入");
  // Both the password and the phone are removed, so nothing is left to retry with.
  EXPECT_TRUE(prefs.objectForKey(Keys::kPassword).is_null());
  EXPECT_TRUE(prefs.objectForKey(Keys::kPhoneNumber).is_null());
  EXPECT_FALSE(prefs.boolForKey(Keys::kIsLogin));
  EXPECT_EQ(rowCount(tables::kWalkerTypesTable), server->store().walkerTypes().size());
  EXPECT_EQ(delegate->loadingView(), nullptr);
  // Dismissed before the relaunch, so the check that no panel shows afterwards sees only what the
  // relaunch brings.
  driver.pressAlertButton(0);

  relaunch();
  ASSERT_TRUE(loop().runUntil(onHomeMap)) << ui::renderWindow();
  // No alert the second time: the refused login was not tried again.
  EXPECT_EQ(window()->topPanel(), nullptr) << ui::renderWindow();
  EXPECT_FALSE(prefs.boolForKey(Keys::kIsLogin));
}

// Every road that ends a login takes the password and the token out of the credential store: the
// store's file holds neither afterwards.
enum class LoginEnd {
  // Each value is one road to the end of a login, acted out by end().
  DamagedPreferencesAtLaunch,
  StoredLoginRefusedAtLaunch,
  LoginExpired,
  SignOut,
  Register
};
struct Road {
  const char* name;
  LoginEnd end;
};

class EndedLogin : public LoginLaunchEndToEnd, public testing::WithParamInterface<Road> {
 protected:
  // Ends the signed-in login along the given road, then settles the loop; a failed ASSERT here
  // returns only from this function, not from the test.
  void end(LoginEnd road) {
    auto& prefs = Preferences::standard();
    switch (road) {
      case LoginEnd::DamagedPreferencesAtLaunch:
        // The preferences unreadable: the launch knows of no login and starts as a guest.
        foundation::waitForWritesTo(prefs.path());
        std::ofstream(prefs.path(), std::ios::trunc) << "{\"phoneNumber\": \"1380";
        prefs.reload();
        relaunch();
        ASSERT_TRUE(loop().runUntil(onHomeMap)) << ui::renderWindow();
        break;
      case LoginEnd::StoredLoginRefusedAtLaunch:
        // The server's password changes, so the relaunch's stored login with 123456 is refused.
        server->store().setPassword(kDemoCustomer, "changed-elsewhere");
        relaunch();
        ASSERT_TRUE(loop().runUntil(onHomeMap)) << ui::renderWindow();
        break;
      case LoginEnd::LoginExpired:
        // Shows the alert for code 4003 directly over the top screen, then presses its first
        // button.
        ASSERT_TRUE(tlvo::ResponseModel::showLoginExpiredAlert(
            "4003", delegate->mainNavigationController->topViewController()));
        driver.pressAlertButton(0);
        break;
      case LoginEnd::SignOut:
        // Taken as signing out: the router goes home with no screen given.
        tlvo::OrderStatusSwitchManager::jumpToHomeWithVC(nullptr);
        break;
      case LoginEnd::Register:
        tlvo::OrderStatusSwitchManager::jumpToRegisterWithVC(nullptr);
        break;
    }
    ASSERT_TRUE(loop().settle());
  }
};

TEST_P(EndedLogin, LeavesNoPasswordOrTokenInTheCredentialStore) {
  ASSERT_TRUE(launchSignedIn("13800000000", "123456"));
  auto& store = foundation::CredentialStore::shared();
  // The store holds a token and the password before the login ends, so their absence afterwards
  // means something.
  const std::string token = store.stringForKey(Keys::kUserToken).value_or("");
  ASSERT_FALSE(token.empty());
  ASSERT_EQ(store.stringForKey(Keys::kPassword), "123456");

  end(GetParam().end);

  EXPECT_FALSE(Preferences::standard().boolForKey(Keys::kIsLogin));
  // Waits for file writes to finish so the text read next is what the store last wrote.
  foundation::waitForFileFlushes();
  std::string file;
  foundation::readFile(store.path(), file);
  // The raw file is searched as well as the reloaded store, so a value the store no longer returns
  // but still keeps on disk is caught.
  EXPECT_THAT(file, testing::Not(testing::HasSubstr("123456")));
  EXPECT_EQ(file.find(token), std::string::npos) << "the token is still in the store's file";
  store.reload();
  EXPECT_FALSE(store.stringForKey(Keys::kPassword).has_value());
  EXPECT_FALSE(store.stringForKey(Keys::kUserToken).has_value());
}

// Test names come from each Road's name, e.g.
// Roads/EndedLogin.LeavesNoPasswordOrTokenInTheCredentialStore/SignOut.
INSTANTIATE_TEST_SUITE_P(
    Roads, EndedLogin,
    testing::Values(Road{"DamagedPreferencesAtLaunch", LoginEnd::DamagedPreferencesAtLaunch},
                    Road{"StoredLoginRefusedAtLaunch", LoginEnd::StoredLoginRefusedAtLaunch},
                    Road{"LoginExpired", LoginEnd::LoginExpired}, Road{"SignOut", LoginEnd::SignOut},
                    Road{"Register", LoginEnd::Register}),
    [](const auto& info) { return std::string(info.param.name); });

// A standard folder of the home that is a plain file at launch is set aside (kept, never deleted)
// and made anew; the person is told once, as for a damaged local file, and the app works on: a
// route saves, and the next launch finds all well and tells nothing.
struct FolderCase {
  const char* folder;
  // The one alert message the launch is expected to show for that folder.
  const char* notice;
};

class FolderNotAFolder : public LoginLaunchEndToEnd, public testing::WithParamInterface<FolderCase> {
 protected:
  // Messages of every alert among the window's panels, in the window's order; other panels are
  // skipped.
  std::vector<std::string> alertMessages() {
    std::vector<std::string> messages;
    for (const auto& panel : window()->panels()) {
      if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(panel)) messages.push_back(alert->message());
    }
    return messages;
  }
};

TEST_P(FolderNotAFolder, IsSetAsideMadeAnewAndToldOnce) {
  namespace fs = std::filesystem;
  const std::string place = foundation::Paths::home() + "/" + GetParam().folder;
  // Whatever is at the folder's place goes, then a plain file takes it, so the launch finds a file
  // where a folder belongs.
  fs::remove_all(place);
  std::ofstream(place) << "not a folder";

  ASSERT_TRUE(launchSignedIn("13800000000", "123456"));
  EXPECT_EQ(alertMessages(), std::vector<std::string>{GetParam().notice});
  driver.pressAlertButton(0);
  EXPECT_TRUE(fs::is_directory(place));
  std::string aside;
  // The file set aside keeps its name with ".damaged" added and its content unchanged.
  ASSERT_TRUE(foundation::readFile(place + ".damaged", aside));
  EXPECT_EQ(aside, "not a folder");

  // The route list is made from the registry and pushed by hand, with its type set before it
  // shows.
  auto list = std::dynamic_pointer_cast<tlvo::CommonRouteVC>(
      ui::ScreenRegistry::shared().instantiate(Ids::kCommonRoute, Ids::kCommonRouteVC));
  ASSERT_TRUE(list);
  list->setType(1);
  delegate->mainNavigationController->pushViewController(list, false);
  driver.tap("btnAddRoute");
  auto add = driver.visibleScreenAs<tlvo::AddRouteVC>();
  ASSERT_TRUE(add);
  driver.typeText("createRouteNameTF", "家");
  // Picks the start address through the screen's map search, with a coordinate, an address text
  // and the start tag.
  add->searchAddressInMapWithCoordinateAndAddressAndTag({22.5433, 114.0579}, "科技园",
                                                        "chooseRoute_start_Address");
  driver.tap("save");
  // Only the save's alert shows: the notice is not repeated when the route is written.
  EXPECT_EQ(alertMessages(), std::vector<std::string>{"保存成功"});
  driver.pressAlertButton(0);

  relaunch();
  ASSERT_TRUE(loop().runUntil(onHomeMap)) << ui::renderWindow();
  ASSERT_TRUE(loop().settle());
  EXPECT_TRUE(alertMessages().empty()) << ui::renderWindow();
  EXPECT_TRUE(Preferences::standard().boolForKey(Keys::kIsLogin));
  EXPECT_EQ(rowCount(tables::kLocationTable), 1u);
  // No second set-aside file: the folder made anew was taken as sound on relaunch.
  EXPECT_FALSE(fs::exists(place + ".damaged-2"));
}

// Documents expects LoginUtil's local-data-lost text and Library its login-data-lost text.
INSTANTIATE_TEST_SUITE_P(Folders, FolderNotAFolder,
                         testing::Values(FolderCase{"Documents", tlvo::LoginUtil::kLocalDataLostText},
                                         FolderCase{"Library", tlvo::LoginUtil::kLoginDataLostText}),
                         [](const auto& info) { return std::string(info.param.folder); });

// A customer with rides as the sandbox's drivers leave them (each with its track) signs in while the
// login reply is as long as the reply cap: the lists of orders carry no track, and the reading takes a
// real reply up to the cap. One byte less of cap and the login fails as a reply past the cap does.
class LoginAtTheReplyCap : public LoginLaunchEndToEnd, public testing::WithParamInterface<size_t> {};

TEST_P(LoginAtTheReplyCap, SignsInUpToTheCapAndFailsPastIt) {
  const size_t under = GetParam();  // bytes of cap fewer than the reply
  constexpr int kRides = 40;        // some 900 KB of tracks as the store keeps them
  testsupport::addRides(server->store(), kDemoCustomer, kRides);
  // The body the sandbox gives for the same phone, password and device type the stored login uses,
  // measured without the app.
  const auto reply =
      server->appServer().respond({"POST",
                                   "owner/login",
                                   {{"phone", "13800000000"}, {"password", "123456"}, {"device_type", "ios"}},
                                   ""});
  // The cap is the reply's length minus under: for a 900000-byte body, 900000 lets the login
  // through and 899999 makes it fail.
  foundation::Settings::shared().set(net::kMaxReplyBytesSetting,
                                     static_cast<double>(reply.body.size() - under));

  auto& prefs = Preferences::standard();
  prefs.setObjectForKey("13800000000", Keys::kPhoneNumber);
  prefs.setObjectForKey("123456", Keys::kPassword);
  ui::Application::shared().launch();
  // Settles instead of waiting for the home map, which the one-byte-short case never reaches.
  ASSERT_TRUE(loop().settle());
  if (under == 0) {
    EXPECT_TRUE(onHomeMap()) << ui::renderWindow();
    EXPECT_TRUE(prefs.boolForKey(Keys::kIsLogin));
    EXPECT_EQ(rowCount(tables::kOrderTable), server->store().ordersOfOwner(kDemoCustomer).size());
  } else {
    // The failure shows the same text as the offline start below, and the login flag stays off.
    EXPECT_THAT(ui::renderWindow(), testing::HasSubstr("数据请求失败"));
    EXPECT_FALSE(prefs.boolForKey(Keys::kIsLogin));
    EXPECT_FALSE(onHomeMap());
  }
  // The cap is removed so later tests read replies without it.
  foundation::Settings::shared().remove(net::kMaxReplyBytesSetting);
}

INSTANTIATE_TEST_SUITE_P(Cap, LoginAtTheReplyCap, testing::Values(size_t{0}, size_t{1}),
                         [](const auto& info) {
                           return info.param == 0 ? std::string("AsLongAsTheReply")
                                                  : std::string("OneByteShort");
                         });

TEST_F(LoginLaunchEndToEnd, AnOfflineStartWithAStoredLoginKeepsTheRestartOverlay) {
  auto& prefs = Preferences::standard();
  prefs.setObjectForKey("13800000000", Keys::kPhoneNumber);
  prefs.setObjectForKey("123456", Keys::kPassword);
  // Reported unreachable and with the server stopped, so the stored login cannot go through either
  // way.
  net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
  server->stop();  // offline: nothing answers

  ui::Application::shared().launch();
  ASSERT_TRUE(loop().settle());
  EXPECT_THAT(ui::renderWindow(), testing::HasSubstr("数据请求失败"));
  // The loading view stays, and the window shows BaseViewController's offline text with it.
  ASSERT_NE(delegate->loadingView(), nullptr);
  EXPECT_THAT(ui::renderWindow(), testing::HasSubstr(tlvo::BaseViewController::kOfflineText));
  // Unlike a refused login, an unanswered one keeps the stored password.
  EXPECT_EQ(prefs.objectForKey(Keys::kPassword), "123456");
  EXPECT_FALSE(onHomeMap());
}

}  // namespace
