// The registration against the sandbox: the field checks, the account with the SMS code, the
// avatar uploaded first, and the keyboard.

#include "account/register_vc.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "account/avatar_core.h"
#include "platform/foundation/paths.h"
#include "platform/net/reachability.h"
#include "platform/services/call_log.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/image_picker.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/views.h"
#include "src/account/account_test_support.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using Keys = tlvo::UserDefaultsKeys;

// A phone the sandbox has no owner for, so a successful registration creates one that ownerByPhone
// can find.
constexpr const char* kNewPhone = "13912345678";
// The avatar bytes carry the PNG signature so they pass as image data. The stored upload is
// compared with them byte for byte.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "avatar-pixels";

class RegisterVCTest : public testsupport::AccountScreenTest {
 protected:
  // Like the reset screen, registration is pushed over a plain root controller.
  void SetUp() override {
    AccountScreenTest::SetUp();
    showRoot(std::make_shared<ui::ViewController>());
    screen = std::make_shared<tlvo::RegisterVC>();
    delegate->mainNavigationController->pushViewController(screen, false);
  }
  // Name, phone and password typed, and the code the sandbox sent for the phone.
  void fillInWithCode() {
    driver.typeText("txtName", "李四");
    driver.typeText("txtPhoneNumber", kNewPhone);
    driver.typeText("txtPassword", "s3cret-pw");
    // The code request is settled before lastCode reads what the sandbox issued for the phone.
    driver.tap("btnIdentifyingCode");
    settle();
    driver.typeText("txtCode", lastCode(kNewPhone));
  }
  // Confirm is tapped, then the test waits for the home map with no overlay left up. The rendered
  // window is printed if that never comes.
  void submitUntilHomeMap() {
    driver.tap("btnSure");
    ASSERT_TRUE(waitFor([&] { return onHomeMap() && delegate->loadingView() == nullptr; }))
        << ui::renderWindow();
  }

  std::shared_ptr<tlvo::RegisterVC> screen;
};

TEST_F(RegisterVCTest, ShowsItsTextsIdle) {
  EXPECT_EQ(screen->txtName->placeholder(), "输入用户名称");
  EXPECT_EQ(screen->txtPhoneNumber->placeholder(), "输入手机号码注册");
  EXPECT_EQ(screen->txtPassword->placeholder(), "输入登录密码");
  EXPECT_EQ(screen->txtCode->placeholder(), "输入验证码");
  EXPECT_EQ(screen->btnSure->currentTitle(), "确定");
  EXPECT_EQ(screen->btnIdentifyingCode->currentTitle(), "获取验证码");
  EXPECT_TRUE(screen->lblCodeTime->isHidden());
  EXPECT_EQ(screen->navigationItem().title(), "用户注册");
  EXPECT_TRUE(delegate->mainNavigationController->isNavigationBarHidden());
  EXPECT_FALSE(screen->isPicAdded);
}

// Each step fills one more field before tapping confirm, so the alert names the first field still
// empty, in the order name, phone, password, code. Each alert has a single 确定 button, no overlay
// is left up, and nothing is sent.
TEST_F(RegisterVCTest, FieldChecksShowOnlyTheFirstMissingFieldAndTakeTheOverlayDown) {
  struct Step {
    const char* field;  // filled before the tap (null: nothing yet)
    const char* text;
    std::string message;
  };
  const std::vector<Step> steps = {
      {nullptr, "", "姓名不能为空"},
      {"txtName", "李四", "电话不能为空"},
      {"txtPhoneNumber", kNewPhone, "密码不能为空"},
      {"txtPassword", "pw", "验证码不能为空"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.message);
    if (step.field) driver.typeText(step.field, step.text);
    driver.tap("btnSure");
    EXPECT_EQ(alertCount(), 1);
    EXPECT_EQ(alertMessage(), step.message);
    EXPECT_EQ(driver.topPanel()->buttonTitleAtIndex(0), "确定");
    EXPECT_EQ(delegate->loadingView(), nullptr);
    driver.pressAlertButton("确定");
  }
  EXPECT_TRUE(sent.empty());
}

TEST_F(RegisterVCTest, OfflineTheOverlayGoesAndNothingIsSent) {
  fillInWithCode();
  // This drops the code request made while filling in, so the check below covers only the confirm
  // tap.
  sent.clear();
  net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
  driver.tap("btnSure");
  EXPECT_EQ(delegate->loadingView(), nullptr);
  EXPECT_EQ(alertCount(), 0);
  EXPECT_TRUE(sent.empty());
}

TEST_F(RegisterVCTest, ANewCustomerArrivesSignedInWithThePasswordOnlyInTheCredentialStore) {
  fillInWithCode();
  submitUntilHomeMap();
  ASSERT_EQ(sentTo("owner/register"), 1u);
  // Without an avatar, the portrait field is sent empty, followed directly by the next field.
  EXPECT_THAT(sentLine("owner/register"), HasSubstr("portrait=&")) << "no avatar: an empty portrait";

  auto owner = server->store().ownerByPhone(kNewPhone);
  ASSERT_TRUE(owner);
  EXPECT_EQ((*owner)["name"], "李四");
  auto& prefs = foundation::Preferences::standard();
  EXPECT_TRUE(prefs.boolForKey(Keys::kIsLogin));
  EXPECT_EQ(prefs.objectForKey(Keys::kUserId), (*owner)["id"]);
  // The password is readable through Preferences, yet the written preferences file must not
  // contain it, while the phone does appear there.
  EXPECT_EQ(prefs.objectForKey(Keys::kPassword), "s3cret-pw");
  prefs.synchronize();
  std::string file;
  foundation::waitForWritesTo(prefs.path());
  ASSERT_TRUE(foundation::readFile(prefs.path(), file));
  EXPECT_THAT(file, Not(HasSubstr("s3cret-pw")));
  EXPECT_THAT(file, HasSubstr(kNewPhone));
}

TEST_F(RegisterVCTest, TheAvatarIsUploadedUnderTheTimesDigestFirst) {
  fillInWithCode();
  screen->setImage(ui::Image::fromData(kPng));
  EXPECT_TRUE(screen->isPicAdded);
  // The expected storage key is the digest of the virtual clock's current time. It matches only if
  // the upload names the file from that same instant.
  std::string key = tlvo::AvatarCore::encodedImageNameMD5(loop().now());
  submitUntilHomeMap();

  // The resulting address, storage base plus key, must appear in four places: on the screen, on
  // the new owner, under kPortrait, and as the stored file under storage/.
  std::string portrait = server->storageBaseUrl() + key;
  EXPECT_TRUE(screen->isPicUpLoaded);
  EXPECT_EQ(screen->upLoadImageName, portrait);
  EXPECT_EQ((*server->store().ownerByPhone(kNewPhone))["portrait"], portrait);
  EXPECT_EQ(foundation::Preferences::standard().objectForKey(Keys::kPortrait), portrait);
  auto stored = server->storage().file(std::string("storage/") + key);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->body, kPng);
  // A single upload call is logged, and its text must not contain the placeholder access key.
  auto uploads = services::CallLog::shared().callsOf("upload.put");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_THAT(uploads[0].text(), Not(HasSubstr("placeholder-access-key")));
}

TEST_F(RegisterVCTest, TheAvatarComesFromTheLibraryOrTheCamera) {
  // A picture is placed in the home Pictures folder so the picker has me.png to offer.
  std::string pictures = foundation::Paths::home() + "/Pictures";
  ASSERT_TRUE(foundation::Paths::ensureDirectory(pictures));
  ASSERT_TRUE(foundation::writeFileAtomically(pictures + "/me.png", kPng));
  auto& settings = foundation::Settings::shared();

  // The sheet's cancel opens nothing; the picker's cancel only closes it.
  driver.tap("btnAvatar");
  EXPECT_EQ(driver.topPanel()->title(), "选择照片");
  driver.pressAlertButton("取消");
  EXPECT_EQ(screen->presentedViewController(), nullptr);
  driver.tap("btnAvatar");
  driver.pressAlertButton("从相册取照片");
  driver.cancelPhotoPicker();
  EXPECT_EQ(screen->presentedViewController(), nullptr);
  EXPECT_FALSE(screen->isPicAdded);

  driver.tap("btnAvatar");
  driver.pressAlertButton("从相册取照片");
  auto picker = driver.visibleScreenAs<ui::ImagePickerController>();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->sourceType(), ui::ImagePickerSourceType::PhotoLibrary);
  driver.pickPhoto("me.png");
  EXPECT_EQ(driver.visibleScreen(), screen);
  ASSERT_NE(screen->imgProPic->image(), nullptr);
  EXPECT_EQ(screen->imgProPic->image()->data(), kPng);
  EXPECT_TRUE(screen->isPicAdded);

  // A photo handed over by its reference alone is read from the library.
  settings.set(ui::ImagePickerController::kReferenceOnlySetting, true);
  screen->imgProPic->setImage(nullptr);
  driver.tap("btnAvatar");
  driver.pressAlertButton("从相册取照片");
  driver.pickPhoto("me.png");
  EXPECT_EQ(screen->imgProPic->image(), nullptr) << "read on a later turn";
  loop().drain();
  ASSERT_NE(screen->imgProPic->image(), nullptr);
  EXPECT_EQ(screen->imgProPic->image()->data(), kPng);
  settings.remove(ui::ImagePickerController::kReferenceOnlySetting);

  driver.tap("btnAvatar");
  driver.pressAlertButton("拍摄照片");
  picker = driver.visibleScreenAs<ui::ImagePickerController>();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->sourceType(), ui::ImagePickerSourceType::Camera);
  driver.cancelPhotoPicker();

  // With the camera turned off in settings, choosing the camera shows a no-camera alert with an OK
  // button and presents nothing. The setting is removed afterwards.
  settings.set(ui::ImagePickerController::kCameraSetting, false);
  driver.tap("btnAvatar");
  driver.pressAlertButton("拍摄照片");
  EXPECT_EQ(alertMessage(), "没有相机可以打开");
  EXPECT_EQ(driver.topPanel()->buttonTitleAtIndex(0), "OK");
  EXPECT_EQ(screen->presentedViewController(), nullptr);
  settings.remove(ui::ImagePickerController::kCameraSetting);
}

TEST_F(RegisterVCTest, AnUploadWithoutAKeySaysSoAndSendsNoAccountRequest) {
  // A wrong upload token makes the avatar upload fail. The setting is removed once the alert
  // shows.
  foundation::Settings::shared().set(tlvo::AccountSettings::kUploadToken, "not-the-token");
  fillInWithCode();
  screen->setImage(ui::Image::fromData(kPng));
  driver.tap("btnSure");
  ASSERT_TRUE(waitFor([&] { return alertCount() == 1; }));
  foundation::Settings::shared().remove(tlvo::AccountSettings::kUploadToken);
  // A failed upload shows the avatar alert, drops the overlay, and never sends the register
  // request.
  EXPECT_EQ(alertMessage(), "头像上传失败，请重新选择照片或稍后再试");
  EXPECT_EQ(delegate->loadingView(), nullptr);
  EXPECT_EQ(sentTo("owner/register"), 0u);
  EXPECT_FALSE(screen->isPicUpLoaded);
}

// The code is typed without ever being requested, so the form carries no verify_id. The server
// refuses it with the code-error message, and no owner is created.
TEST_F(RegisterVCTest, WithoutACodeAskedForTheServerRefusesTheAccount) {
  driver.typeText("txtName", "李四");
  driver.typeText("txtPhoneNumber", kNewPhone);
  driver.typeText("txtPassword", "pw");
  driver.typeText("txtCode", "123456");
  driver.tap("btnSure");
  ASSERT_TRUE(waitFor([&] { return alertCount() == 1; }));
  EXPECT_THAT(sentLine("owner/register"), Not(HasSubstr("verify_id")));
  EXPECT_EQ(alertMessage(), "验证码错误，请重新生成验证码");
  EXPECT_EQ(delegate->loadingView(), nullptr);
  EXPECT_FALSE(server->store().ownerByPhone(kNewPhone));
}

// The tap opens a telprompt URL for the hotline. The platform asks first, in a panel titled with
// the number, and only pressing 呼叫 logs the single call.
TEST_F(RegisterVCTest, TheHotlineIsOfferedAsACall) {
  driver.tap("btnCallPhone");
  const auto& opened = ui::Application::shared().openedURLs();
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ(opened.back(), "telprompt://" + tlvo::AccountSettings::hotline());
  ASSERT_NE(driver.topPanel(), nullptr);
  EXPECT_EQ(driver.topPanel()->title(), tlvo::AccountSettings::hotline()) << "the phone asks before it calls";
  driver.pressAlertButton("呼叫");
  EXPECT_EQ(services::CallLog::shared().callsOf("phone.call").size(), 1u);
}

// Focusing each field scrolls the form to its own offset: 50, 110, 80 and 210. Return goes name,
// phone, password, code, and Return on the code field closes the keyboard and scrolls back to 0.
TEST_F(RegisterVCTest, TheFormScrollsPerFieldAndReturnMovesNamePhonePasswordCode) {
  struct Step {
    const char* field;
    double offset;
    const char* next;  // null: the keyboard closes
  };
  const std::vector<Step> steps = {
      {"txtName", 50, "txtPhoneNumber"},
      {"txtPhoneNumber", 110, "txtPassword"},
      {"txtPassword", 80, "txtCode"},
      {"txtCode", 210, nullptr},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.field);
    driver.tap(step.field);
    EXPECT_EQ(screen->scrollView->contentOffset().y, step.offset);
    driver.pressReturn(step.field);
    if (step.next) {
      EXPECT_TRUE(driver.find(step.next)->isFirstResponder());
    } else {
      EXPECT_FALSE(window()->isKeyboardVisible());
      EXPECT_EQ(screen->scrollView->contentOffset().y, 0);
    }
  }
  driver.tap("txtName");
  // Dragging the form by 30 while the name field is focused closes the keyboard.
  driver.scroll("scrollView", {0, 30});
  EXPECT_FALSE(window()->isKeyboardVisible()) << "scrolling closes the keyboard";
}

}  // namespace
