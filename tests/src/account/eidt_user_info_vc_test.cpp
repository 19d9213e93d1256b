// The profile against the sandbox: what it shows, the avatar uploaded as soon as it is picked
// under the progress ring, and the save with the portrait it sends.

#include "account/eidt_user_info_vc.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "account/avatar_core.h"
#include "platform/net/reachability.h"
#include "platform/services/call_log.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/views.h"
#include "src/account/account_test_support.h"

namespace {

using testing::HasSubstr;
using Keys = tlvo::UserDefaultsKeys;

// The PNG signature bytes followed by a marker, so a stored file's body can be compared byte for
// byte with what was picked.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "new-face";

// Every test starts signed in as the demo customer, with a plain root screen that presents the
// profile.
class EidtUserInfoVCTest : public testsupport::AccountScreenTest {
 protected:
  void SetUp() override {
    AccountScreenTest::SetUp();
    // signIn clears the request log, so "sent" holds only the requests a test makes.
    signIn();
    root = showRoot(std::make_shared<ui::ViewController>());
  }
  std::shared_ptr<tlvo::EidtUserInfoVC> present() {
    auto screen = std::make_shared<tlvo::EidtUserInfoVC>();
    root->presentViewController(screen, true);
    return screen;
  }
  // Picks the photo and waits for its upload to end.
  void pickAndUpload(const std::shared_ptr<tlvo::EidtUserInfoVC>& screen, const std::string& bytes) {
    // setImage takes the same path as a pick from the sheet; settle waits for the upload and for
    // what its reply starts.
    screen->setImage(ui::Image::fromData(bytes));
    settle();
  }
  static std::string storedPortrait() {
    return foundation::Preferences::standard().stringForKey(Keys::kPortrait).value_or("");
  }
  // The demo owner is read from the sandbox store without a check, so it must exist there.
  foundation::Value ownerOnServer() const { return *server->store().owner(sandbox::Store::kDemoOwnerId); }

  std::shared_ptr<ui::ViewController> root;
};

TEST_F(EidtUserInfoVCTest, ShowsTheStoredProfileWithThePhoneReadOnly) {
  auto& prefs = foundation::Preferences::standard();
  prefs.setObjectForKey("a@b.cn", Keys::kEmail);
  std::string portrait = server->storageBaseUrl() + "face";
  // The face file is put straight into sandbox storage with the valid token, so the screen's image
  // view has something to load.
  server->storage().upload({{"token", {"", "", sandbox::CloudStorage::Settings().uploadToken}},
                            {"key", {"", "", "face"}},
                            {"file", {"face", "image/png", kPng}}});
  prefs.setObjectForKey(portrait, Keys::kPortrait);

  auto screen = present();
  EXPECT_EQ(screen->txtUserName->text(), prefs.stringForKey(Keys::kName));
  EXPECT_EQ(screen->txtUserPhone->text(), sandbox::Store::kDemoPhone);
  EXPECT_FALSE(screen->txtUserPhone->isUserInteractionEnabled());
  EXPECT_EQ(screen->txtUserMail->text(), "a@b.cn");
  // The image loads asynchronously; waitFor turns the loop until the view reports the stored
  // address.
  ASSERT_TRUE(waitFor([&] { return screen->imgProPic->imageURL() == portrait; })) << ui::renderWindow();
}

TEST_F(EidtUserInfoVCTest, SavingWithoutANewAvatarKeepsTheOneTheCustomerHas) {
  std::string before = storedPortrait();
  auto screen = present();
  screen->txtUserName->setText("张三丰");
  driver.tap("btnOK");
  // The screen closes on the tap, before the reply; settle then lets the update reach the server.
  EXPECT_EQ(driver.visibleScreen(), root) << "saved, the screen closes";
  settle();
  auto line = sentLine("owner/update-profile");
  EXPECT_THAT(line, HasSubstr("name=%E5%BC%A0%E4%B8%89%E4%B8%B0"));
  EXPECT_THAT(line, HasSubstr("owner_id=57"));
  // The token is masked in the request log.
  EXPECT_THAT(line, HasSubstr("token=***"));
  EXPECT_EQ(ownerOnServer()["name"], "张三丰");
  // With no pick, the server keeps the portrait the customer already had.
  EXPECT_EQ(ownerOnServer()["portrait"], before);
  auto& prefs = foundation::Preferences::standard();
  EXPECT_EQ(prefs.objectForKey(Keys::kName), "张三丰");
  EXPECT_EQ(prefs.objectForKey(Keys::kPhone), sandbox::Store::kDemoPhone);
  EXPECT_EQ(storedPortrait(), before);
  EXPECT_TRUE(prefs.boolForKey(Keys::kIsLogin));
}

TEST_F(EidtUserInfoVCTest, APickedAvatarIsUploadedAtOnceUnderTheRingAndSentWithTheSave) {
  auto screen = present();
  // The clock stands still, so a key computed from the loop's time before the pick matches the one
  // the upload uses.
  std::string key = tlvo::AvatarCore::encodedImageNameMD5(loop().now());
  screen->setImage(ui::Image::fromData(kPng));
  auto ring = screen->progressView;
  ASSERT_NE(ring, nullptr);
  // The ring is indeterminate, lightly blurred, shows text and covers the whole view, inside the
  // screen's own view.
  EXPECT_TRUE(ring->isIndeterminate());
  EXPECT_EQ(ring->blurEffectStyle(), ui::BlurEffectStyle::ExtraLight);
  EXPECT_TRUE(ring->showsText());
  EXPECT_EQ(ring->frame(), screen->view()->bounds());
  EXPECT_EQ(ring->superview(), screen->view());
  settle();

  std::string portrait = server->storageBaseUrl() + key;
  // After the upload the ring reads full and stays in place.
  EXPECT_DOUBLE_EQ(ring->progress(), 1.0);
  EXPECT_EQ(ring->superview(), screen->view()) << "the ring stays";
  EXPECT_EQ(storedPortrait(), portrait) << "the upload itself stores the portrait";
  EXPECT_EQ(server->storage().file("storage/" + key)->body, kPng);
  auto uploads = services::CallLog::shared().callsOf("upload.put");
  ASSERT_EQ(uploads.size(), 1u);
  // Exactly one upload is logged, and it is recorded with the text/plain mime type.
  EXPECT_THAT(uploads[0].text(), HasSubstr("mimeType=text/plain"));

  driver.tap("btnOK");
  settle();
  EXPECT_EQ(ownerOnServer()["portrait"], portrait);
}

TEST_F(EidtUserInfoVCTest, AFailedUploadChangesNothingAndTheSaveKeepsTheStoredPortrait) {
  std::string before = storedPortrait();
  // A wrong upload token makes the sandbox refuse the file; the setting is removed afterwards so
  // the default token applies again.
  foundation::Settings::shared().set(tlvo::AccountSettings::kUploadToken, "wrong");
  auto screen = present();
  pickAndUpload(screen, kPng);
  foundation::Settings::shared().remove(tlvo::AccountSettings::kUploadToken);
  // A failed upload sets neither the loaded flag nor the address.
  EXPECT_FALSE(screen->core.isPicUpLoaded);
  EXPECT_EQ(screen->core.upLoadImageName, "");
  EXPECT_EQ(screen->progressView->superview(), screen->view())
      << "the ring stays at what the transfer reported";
  EXPECT_EQ(storedPortrait(), before);
  driver.tap("btnOK");
  settle();
  EXPECT_EQ(ownerOnServer()["portrait"], before);
}

TEST_F(EidtUserInfoVCTest, TwoPicksInARowSendTheAvatarWhoseUploadEndedLast) {
  auto screen = present();
  pickAndUpload(screen, kPng + "1");
  std::string first = screen->core.upLoadImageName;
  advance(1);  // a later millisecond: another key
  screen->setImage(ui::Image::fromData(kPng + "2"));
  EXPECT_EQ(screen->core.upLoadImageName, "") << "a new pick forgets the last address";
  settle();
  std::string second = screen->core.upLoadImageName;
  EXPECT_NE(second, first);
  // The stored portrait follows the second upload's key.
  EXPECT_EQ(storedPortrait(), second);
  driver.tap("btnOK");
  settle();
  EXPECT_EQ(ownerOnServer()["portrait"], second);
}

TEST_F(EidtUserInfoVCTest, OfflineTheSaveSaysSoAndTheScreenStays) {
  auto screen = present();
  // With the network marked unreachable, the save only raises the alert.
  net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
  driver.tap("btnOK");
  EXPECT_EQ(driver.topPanel()->title(), "网路状态");
  EXPECT_EQ(alertMessage(), "网络繁忙，请稍后再试.");
  driver.pressAlertButton("OK");
  EXPECT_EQ(driver.visibleScreen(), screen);
  // No request is sent at all while offline.
  EXPECT_TRUE(sent.empty());
  driver.tap("btnBack");
  EXPECT_EQ(driver.visibleScreen(), root);
}

TEST_F(EidtUserInfoVCTest, ReturnMovesNamePhoneEmailThenCloses) {
  auto screen = present();
  driver.tap("txtUserName");
  // The driver's Return on the name field moves focus to the phone; the phone field's own Return
  // is used next.
  driver.pressReturn("txtUserName");
  EXPECT_TRUE(screen->txtUserPhone->isFirstResponder());
  screen->txtUserPhone->pressReturn();
  EXPECT_TRUE(screen->txtUserMail->isFirstResponder());
  driver.pressReturn("txtUserMail");
  // Return on the email field ends editing, so the keyboard is hidden.
  EXPECT_FALSE(window()->isKeyboardVisible());
}

}  // namespace
