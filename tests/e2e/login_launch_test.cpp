// The launched app against the sandbox over loopback: the splash logs in with the stored phone and
// password, rebuilds the local caches and opens the home map; without them it starts as a guest.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/preferences.h"
#include "platform/foundation/settings.h"
#include "platform/ui/render.h"
#include "sandbox/server.h"
#include "src/app/app_test_support.h"
#include "store/db_file.h"
#include "store/local_tables.h"
#include "store/user_defaults_keys.h"

namespace {

using foundation::Preferences;
using Keys = tlvo::UserDefaultsKeys;
namespace tables = tlvo::tables;

constexpr long long kDemoCustomer = 57;

class LoginLaunchEndToEnd : public testsupport::AppDelegateTest {
 protected:
  void SetUp() override {
    AppDelegateTest::SetUp();
    sandbox::Server::Options options;
    options.autopilot.enabled = false;
    server = std::make_unique<sandbox::Server>(options);
    ASSERT_TRUE(server->start());
    foundation::Settings::shared().set("app_server.host", "127.0.0.1");
    foundation::Settings::shared().set("app_server.port", server->port());
  }
  void TearDown() override {
    server->stop();
    foundation::Settings::shared().remove("app_server.host");
    foundation::Settings::shared().remove("app_server.port");
    AppDelegateTest::TearDown();
  }

  static bool onHomeMap() {
    return ui::renderWindow().find("Screen OrderMapStoryboard/orderMapVC") != std::string::npos;
  }
  void launchUntilHomeMap() {
    ui::Application::shared().launch();
    ASSERT_TRUE(loop().runUntil(onHomeMap, 20)) << ui::renderWindow();
    loop().drain();
  }
  static size_t rowCount(tlvo::SqlName table) {
    return tlvo::DbFile::getAllList(table).value_or(std::vector<tlvo::ListRow>{}).size();
  }

  std::unique_ptr<sandbox::Server> server;
};

TEST_F(LoginLaunchEndToEnd, StoredPhoneAndPasswordLogInAndOpenTheHomeMap) {
  auto& prefs = Preferences::standard();
  prefs.setObjectForKey("13800000000", Keys::kPhoneNumber);
  prefs.setObjectForKey("123456", Keys::kPassword);
  ASSERT_TRUE(tlvo::LocalTables::createLocationTable());
  ASSERT_TRUE(tlvo::DbFile::insertList(tables::kLocationTable, tables::kLocationColumns,
                                       std::vector<std::string>(8, "route")));

  launchUntilHomeMap();

  EXPECT_EQ(prefs.integerForKey(Keys::kUserId), kDemoCustomer);
  EXPECT_TRUE(prefs.boolForKey(Keys::kIsLogin));
  EXPECT_FALSE(prefs.stringForKey(Keys::kUserToken).value_or("").empty());
  ASSERT_FALSE(server->store().ordersOfOwner(kDemoCustomer).empty());
  EXPECT_EQ(rowCount(tables::kOrderTable), server->store().ordersOfOwner(kDemoCustomer).size());
  EXPECT_EQ(rowCount(tables::kWalkerTypesTable), server->store().walkerTypes().size());
  EXPECT_EQ(rowCount(tables::kLocationTable), 1u);
  EXPECT_EQ(delegate->loadingView(), nullptr);
  EXPECT_EQ(services::BackendService::currentInstallation()->object("custom_id"), kDemoCustomer);
}

TEST_F(LoginLaunchEndToEnd, WithoutAPasswordTheAppStartsAsAGuest) {
  Preferences::standard().setObjectForKey("13800000000", Keys::kPhoneNumber);

  launchUntilHomeMap();

  EXPECT_FALSE(Preferences::standard().boolForKey(Keys::kIsLogin));
  EXPECT_TRUE(Preferences::standard().objectForKey(Keys::kUserId).is_null());
  EXPECT_FALSE(tlvo::DbFile::getAllList(tables::kOrderTable).has_value());
  EXPECT_EQ(rowCount(tables::kWalkerTypesTable), server->store().walkerTypes().size());
  EXPECT_EQ(delegate->loadingView(), nullptr);
}

}  // namespace
