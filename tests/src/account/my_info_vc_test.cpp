// The my-info tab: name and photo, the menu and the sign-out.

#include "account/my_info_vc.h"

#include <string>

#include <gtest/gtest.h>

#include "account/about_vc.h"
#include "account/login_vc.h"
#include "platform/ui/image.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/views.h"
#include "src/account/account_test_support.h"

namespace {

using Keys = tlvo::UserDefaultsKeys;

// The bytes begin with the PNG signature and end in a marker. The fetched photo is compared with
// them byte for byte.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "me";

class MyInfoVCTest : public testsupport::AccountScreenTest {
 protected:
  std::shared_ptr<tlvo::MyInfoVC> show() { return showRoot(std::make_shared<tlvo::MyInfoVC>()); }
  // The helper uploads kPng to the sandbox storage under the given key, using the configured
  // upload token. It returns the storage base URL plus the key, which is the address the screen is
  // given as its portrait.
  std::string storedPhoto(const std::string& key) {
    server->storage().upload({{"token", {"", "", sandbox::CloudStorage::Settings().uploadToken}},
                              {"key", {"", "", key}},
                              {"file", {key, "image/png", kPng}}});
    return server->storageBaseUrl() + key;
  }
};

TEST_F(MyInfoVCTest, ShowsTheNameAndThePhotoFetchedAtOnce) {
  auto& prefs = foundation::Preferences::standard();
  prefs.setObjectForKey("张三", Keys::kName);
  prefs.setObjectForKey(storedPhoto("me"), Keys::kPortrait);
  auto screen = show();
  EXPECT_EQ(screen->lblUserName->text(), "张三");
  // The image is already set when show() returns, so the fetch finishes before the screen appears.
  ASSERT_NE(screen->imgUserPhoto->image(), nullptr) << "fetched before the screen shows";
  EXPECT_EQ(screen->imgUserPhoto->image()->data(), kPng);
  EXPECT_EQ(screen->tabBarItem()->image(), "tab_wode_normal");
  EXPECT_EQ(screen->tabBarItem()->selectedImage(), "tab_wode_pressed");
}

// Four portraits must leave no photo: no value at all, a file URL, a storage key never uploaded,
// and a server page that answers with something other than an image.
TEST_F(MyInfoVCTest, OnlyAWebAddressThatAnswersAnImageGivesAPhoto) {
  auto& prefs = foundation::Preferences::standard();
  for (const std::string& portrait :
       {std::string(), std::string("file:///etc/passwd"), server->storageBaseUrl() + "missing",
        server->baseUrl() + "coupon/explain"}) {
    SCOPED_TRACE(portrait);
    // The empty string is stored as a null Value, so that case is an absent key rather than an
    // empty address.
    prefs.setObjectForKey(portrait.empty() ? foundation::Value() : foundation::Value(portrait),
                          Keys::kPortrait);
    EXPECT_EQ(show()->imgUserPhoto->image(), nullptr);
  }
}

// The menu has two sections with one and two rows. Every cell uses reuse id cell0, with its title
// in tag 1 and a mark in tag 2 that only the about row shows. Each row is 50 high, and section 0's
// header is a single space.
TEST_F(MyInfoVCTest, TheMenuHasTwoSectionsAndTheMarkOnAbout) {
  auto screen = show();
  auto& table = *screen->tblInfo;
  ASSERT_EQ(table.numberOfSections(), 2);
  EXPECT_EQ(table.numberOfRowsInSection(0), 1);
  EXPECT_EQ(table.numberOfRowsInSection(1), 2);
  struct Row {
    ui::IndexPath path;
    std::string text;
    bool mark;
  };
  for (const auto& row :
       {Row{{0, 0}, "我的常用路线", false}, Row{{1, 0}, "关于我们", true}, Row{{1, 1}, "联系客服", false}}) {
    auto cell = table.cellForRowAtIndexPath(row.path);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), "cell0");
    EXPECT_EQ(std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(1))->text(), row.text);
    EXPECT_EQ(cell->viewWithTag(2)->isHidden(), !row.mark) << row.text;
    EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table, row.path), 50);
  }
  EXPECT_EQ(screen->tableViewTitleForHeaderInSection(table, 0), " ");
}

// The saved-routes row presents the storyboard screen commonRouteVC. The about row presents
// AboutVC_N, whose back button dismisses it. The service row leaves the screen as it is, and no
// selection lingers after either dismissal or the service tap.
TEST_F(MyInfoVCTest, RowsPresentSavedRoutesAndAboutAndServiceDoesNothing) {
  auto screen = show();
  driver.selectRow("tblInfo", {0, 0});
  EXPECT_EQ(driver.visibleScreen()->storyboardIdentifier(), "commonRouteVC");
  screen->dismissViewController(false);
  EXPECT_FALSE(screen->tblInfo->indexPathForSelectedRow());

  driver.selectRow("tblInfo", {1, 0});
  ASSERT_TRUE(std::dynamic_pointer_cast<tlvo::AboutVC_N>(driver.visibleScreen()));
  driver.tap("btnBack");
  EXPECT_EQ(driver.visibleScreen(), screen) << "the presented about screen goes back by dismissing";

  driver.selectRow("tblInfo", {1, 1});
  EXPECT_EQ(driver.visibleScreen(), screen);
  EXPECT_FALSE(screen->tblInfo->indexPathForSelectedRow());
}

// Sign-out returns to the welcome screen and clears the login flag, user id, token, password and
// name. The email is set beforehand to show that it survives.
TEST_F(MyInfoVCTest, SignOutLeavesTheWelcomeScreenWithoutTheLogin) {
  signIn();
  auto& prefs = foundation::Preferences::standard();
  prefs.setObjectForKey("a@b.cn", Keys::kEmail);
  show();
  driver.tap("btnSafetyExit");
  EXPECT_TRUE(std::dynamic_pointer_cast<tlvo::HomeVC>(driver.visibleScreen()));
  EXPECT_FALSE(prefs.boolForKey(Keys::kIsLogin));
  for (const char* key : {Keys::kUserId, Keys::kUserToken, Keys::kPassword, Keys::kName})
    EXPECT_TRUE(prefs.objectForKey(key).is_null()) << key;
  EXPECT_EQ(prefs.objectForKey(Keys::kEmail), "a@b.cn");
}

}  // namespace
