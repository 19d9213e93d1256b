// The account screens' decisions: check orders, parameters, the SMS count-down, the avatar's
// key and address, the reset's reading of "success", the profile's portrait and the menu.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/avatar_core.h"
#include "account/eidt_user_info_core.h"
#include "account/forget_password_core.h"
#include "account/login_core.h"
#include "account/my_info_core.h"
#include "account/register_core.h"
#include "account/sms_code_countdown.h"

namespace {

using foundation::Value;
using tlvo::AccountAlert;

// ---- login ----

TEST(LoginCoreTest, ChecksRunInOrderNetworkPhonePassword) {
  // One row per input set: the expected alert message, or none when the login request should be
  // built.
  struct Case {
    bool connected;
    std::string phone, password;
    std::optional<std::string> alertMessage;  // nothing: the login goes out
  };
  // Being offline wins even with both fields filled; online, an empty phone is reported before the
  // password, even when the password is present.
  const std::vector<Case> cases = {
      {false, "", "", "网络繁忙，请稍后再试."}, {false, "13800000000", "123456", "网络繁忙，请稍后再试."},
      {true, "", "", "请输入电话号码"},         {true, "", "123456", "请输入电话号码"},
      {true, "13800000000", "", "请输入密码"},  {true, "13800000000", "123456", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phone + "/" + c.password + (c.connected ? " online" : " offline"));
    // The last argument is the app version, which is copied into the parameters as "version".
    auto decision = tlvo::LoginCore::decide(c.connected, c.phone, c.password, "1.2");
    if (c.alertMessage) {
      ASSERT_TRUE(decision.alert);
      EXPECT_EQ(decision.alert->message, *c.alertMessage);
      // A decision that raises an alert carries a null parameter value, so no request can go out.
      EXPECT_TRUE(decision.params.is_null());
    } else {
      EXPECT_FALSE(decision.alert);
      // device_type is always "ios", whatever the inputs.
      EXPECT_EQ(
          decision.params,
          (Value{
              {"phone", "13800000000"}, {"password", "123456"}, {"device_type", "ios"}, {"version", "1.2"}}));
    }
  }
}

TEST(LoginCoreTest, TheOfflineAlertIsTheNetworkStatusOneAndTheOthersAreLocalized) {
  // A null version is accepted when the decision stops at a check.
  auto offline = tlvo::LoginCore::decide(false, "", "", nullptr).alert;
  ASSERT_TRUE(offline);
  // The offline alert is compared whole: its title, message and OK button.
  EXPECT_EQ(*offline, (AccountAlert{"网路状态", "网络繁忙，请稍后再试.", "OK"}));
  auto phone = tlvo::LoginCore::decide(true, "", "", nullptr).alert;
  ASSERT_TRUE(phone);
  // The field alerts carry an empty title and are flagged localized.
  EXPECT_EQ(phone->title, "");
  EXPECT_TRUE(phone->localized);
}

// Each focused field scrolls the form by its own distance; any other field leaves it at 0.
TEST(LoginCoreTest, ScrollOffsetsPerField) {
  using Field = tlvo::LoginCore::Field;
  EXPECT_EQ(tlvo::LoginCore::scrollOffset(Field::phone), 70);
  EXPECT_EQ(tlvo::LoginCore::scrollOffset(Field::password), 120);
  EXPECT_EQ(tlvo::LoginCore::scrollOffset(Field::other), 0);
}

// ---- SMS code count-down ----

TEST(SmsCodeCountdownTest, ATapStartsOnlyWithAPhoneOnlineAndWhileIdle) {
  using Tap = tlvo::SmsCodeCountdown::Tap;
  struct Case {
    std::string phone;
    bool connected;
    Tap expected;
  };
  const std::vector<Case> cases = {
      {"", false, Tap::phoneMissing},  // the phone check comes before the network
      {"", true, Tap::phoneMissing},
      {"13800000000", false, Tap::offline},
      {"13800000000", true, Tap::started},
  };
  // A fresh count-down per case, so no state carries over from the previous row.
  for (const auto& c : cases) {
    tlvo::SmsCodeCountdown countdown;
    EXPECT_EQ(countdown.tap(c.phone, c.connected), c.expected) << c.phone << " " << c.connected;
    // Only a tap that starts puts the count-down into counting; a rejected tap leaves it idle.
    EXPECT_EQ(countdown.isCounting(), c.expected == Tap::started);
  }
  tlvo::SmsCodeCountdown counting;
  ASSERT_EQ(counting.tap("13800000000", true), Tap::started);
  // While counting, every tap is ignored, even one that would fail the phone or network check.
  EXPECT_EQ(counting.tap("13800000000", true), Tap::ignored);
  EXPECT_EQ(counting.tap("", false), Tap::ignored);
}

TEST(SmsCodeCountdownTest, SixtyTicksCountDownToZeroThenTheButtonWorksAgain) {
  tlvo::SmsCodeCountdown countdown;
  ASSERT_EQ(countdown.tap("13800000000", true), tlvo::SmsCodeCountdown::Tap::started);
  // The label shown at the tap reads 60 seconds; the first tick already shows 59.
  EXPECT_EQ(tlvo::SmsCodeCountdown::startLabel(), "60秒");
  std::vector<std::string> labels;
  // Fifty-nine ticks run from 59 down to 1 without ending, and taps stay ignored all the while.
  for (int i = 0; i < 59; ++i) {
    auto tick = countdown.tick();
    EXPECT_FALSE(tick.over) << i;
    labels.push_back(tick.label);
    EXPECT_EQ(countdown.tap("13800000000", true), tlvo::SmsCodeCountdown::Tap::ignored);
  }
  EXPECT_EQ(labels.front(), "59秒");
  EXPECT_EQ(labels.back(), "1秒");
  // The sixtieth tick reaches 0 and reports the end; from then on the button shows its idle title
  // and a tap starts a new count.
  auto last = countdown.tick();
  EXPECT_TRUE(last.over);
  EXPECT_EQ(last.label, "0秒");
  EXPECT_EQ(tlvo::SmsCodeCountdown::idleTitle(), "获取验证码");
  EXPECT_EQ(countdown.tap("13800000000", true), tlvo::SmsCodeCountdown::Tap::started);
}

TEST(SmsCodeCountdownTest, RequestParametersCarryThePushTokenWhenThereIsOne) {
  // The token key appears only when a token is given; nullopt drops the key rather than sending it
  // empty.
  EXPECT_EQ(tlvo::SmsCodeCountdown::requestParams("139", std::string("ABCD")),
            (Value{{"phone", "139"}, {"token", "ABCD"}}));
  EXPECT_EQ(tlvo::SmsCodeCountdown::requestParams("139", std::nullopt), (Value{{"phone", "139"}}));
}

TEST(SmsCodeCountdownTest, TheVerifyIdIsKeptOnlyFromASuccessfulReply) {
  struct Case {
    Value reply;
    std::optional<long long> expected;
  };
  // "success" counts as 1, true or "1"; the id is taken from a number, a numeric string or a float
  // cut down to an integer (44.9 gives 44); 0, false, a missing flag or a null reply give nothing.
  const std::vector<Case> cases = {
      {{{"success", 1}, {"data", {{"verify_id", 42}}}}, 42},
      {{{"success", true}, {"data", {{"verify_id", "43"}}}}, 43},
      {{{"success", "1"}, {"data", {{"verify_id", 44.9}}}}, 44},
      {{{"success", 0}, {"data", {{"verify_id", 45}}}}, std::nullopt},
      {{{"success", false}, {"data", {{"verify_id", 46}}}}, std::nullopt},
      {{{"data", {{"verify_id", 47}}}}, std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tlvo::SmsCodeCountdown::verifyIdOfReply(c.reply), c.expected) << c.reply.dump();
}

// ---- avatar ----

TEST(AvatarCoreTest, TheUploadKeyIsTheMd5OfTheMillisecondTime) {
  // Digests of "1767225600000.000000" and "1767225600250.000000" made with md5sum.
  EXPECT_EQ(tlvo::AvatarCore::encodedImageNameMD5(1767225600.0), "1358c2fd24f97fd4f50b0c82c16bf8d4");
  // A quarter of a second later changes the millisecond digits, so the key differs.
  EXPECT_EQ(tlvo::AvatarCore::encodedImageNameMD5(1767225600.25), "e58559bab396f1f9ba67ce6ff579b668");
}

TEST(AvatarCoreTest, TheReplysKeyMakesThePortraitAddress) {
  // Only the reply's "key" field is read and "hash" is ignored; a reply without the key, or a null
  // reply, gives nullopt.
  EXPECT_EQ(tlvo::AvatarCore::uploadedKey({{"key", "abc"}, {"hash", "h"}}), "abc");
  EXPECT_EQ(tlvo::AvatarCore::uploadedKey({{"hash", "h"}}), std::nullopt);
  EXPECT_EQ(tlvo::AvatarCore::uploadedKey(nullptr), std::nullopt);
  // The address is the base followed directly by the key, with no separator added, so the base
  // must end with a slash.
  EXPECT_EQ(tlvo::AvatarCore::portraitURL("http://127.0.0.1:9/storage/", "abc"),
            "http://127.0.0.1:9/storage/abc");
}

TEST(AvatarCoreTest, SheetButtonsOpenLibraryCameraOrNothing) {
  using Source = tlvo::AvatarCore::Source;
  // Sheet index 0 opens the library and 1 the camera; any other index, 2 or -1 included, opens
  // nothing.
  EXPECT_EQ(tlvo::AvatarCore::sourceForButton(0), Source::library);
  EXPECT_EQ(tlvo::AvatarCore::sourceForButton(1), Source::camera);
  EXPECT_EQ(tlvo::AvatarCore::sourceForButton(2), Source::none);
  EXPECT_EQ(tlvo::AvatarCore::sourceForButton(-1), Source::none);
}

// ---- registration ----

TEST(RegisterCoreTest, FieldChecksStopAtTheFirstEmptyField) {
  using Form = tlvo::RegisterCore::Form;
  // Each form lists name, phone, password and code, in that order.
  struct Case {
    Form form;
    std::optional<std::string> message;
  };
  // Checks run name, phone, password, code; the first empty field gives the failure even when
  // later fields are filled, as in the third row.
  const std::vector<Case> cases = {
      {{"", "", "", ""}, "姓名不能为空"},
      {{"李四", "", "", ""}, "电话不能为空"},
      {{"", "13900001111", "pw", "123456"}, "姓名不能为空"},
      {{"李四", "13900001111", "", ""}, "密码不能为空"},
      {{"李四", "13900001111", "pw", ""}, "验证码不能为空"},
      {{"李四", "13900001111", "pw", "123456"}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tlvo::RegisterCore::fieldCheckFailure(c.form), c.message) << c.form.name << "/" << c.form.phone;
  auto alert = tlvo::RegisterCore::fieldAlert("姓名不能为空");
  // Field alerts use the 确定 button and lead to no other screen.
  EXPECT_EQ(alert.button, "确定");
  EXPECT_FALSE(alert.toScreen);
}

TEST(RegisterCoreTest, AccountParametersLeaveOutAMissingVerifyId) {
  tlvo::RegisterCore::Form form{"李四", "13900001111", "pw", "123456"};
  // The verify id is passed as a Value and goes out as "verify_id"; the portrait is sent as given.
  EXPECT_EQ(tlvo::RegisterCore::accountParams(form, 12, "http://s/k"), (Value{{"phone", "13900001111"},
                                                                              {"password", "pw"},
                                                                              {"name", "李四"},
                                                                              {"verify_code", "123456"},
                                                                              {"verify_id", 12},
                                                                              {"portrait", "http://s/k"}}));
  // A null id leaves the key out altogether, while an empty portrait is still sent as an empty
  // string.
  EXPECT_FALSE(tlvo::RegisterCore::accountParams(form, nullptr, "").contains("verify_id"));
  EXPECT_EQ(tlvo::RegisterCore::accountParams(form, nullptr, "")["portrait"], "");
}

TEST(RegisterCoreTest, KeyboardOffsetsAndFocusChain) {
  using Field = tlvo::RegisterCore::Field;
  struct Case {
    Field field;
    double offset;
    std::optional<Field> next;
  };
  // Each field has its own scroll distance, and Return moves name, phone, password, code, with
  // nothing after the code.
  const std::vector<Case> cases = {
      {Field::name, 50, Field::phone},
      {Field::phone, 110, Field::password},
      {Field::password, 80, Field::code},
      {Field::code, 210, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tlvo::RegisterCore::scrollOffset(c.field), c.offset);
    EXPECT_EQ(tlvo::RegisterCore::nextField(c.field), c.next);
  }
  EXPECT_EQ(tlvo::RegisterCore::hotlineURL("4000000000"), "telprompt://4000000000");
}

// ---- password reset ----

TEST(ForgetPasswordCoreTest, OfflineThenMismatchThenTheRequest) {
  using Form = tlvo::ForgetPasswordCore::Form;
  // The network is checked first; this alert's text is English, unlike the login's, and focus
  // stays where it was.
  auto offline = tlvo::ForgetPasswordCore::decide(false, Form{"139", "1", "a", "b"}, 5);
  ASSERT_TRUE(offline.alert);
  EXPECT_EQ(*offline.alert, (AccountAlert{"Network Status",
                                          "Sorry, network is not available. Please try again later.", "OK"}));
  EXPECT_FALSE(offline.focusPassword1);

  // Passwords "a" and "b" differ: the mismatch alert shows, focus goes back to the first password
  // and no parameters are built.
  auto mismatch = tlvo::ForgetPasswordCore::decide(true, Form{"139", "1", "a", "b"}, 5);
  ASSERT_TRUE(mismatch.alert);
  EXPECT_EQ(mismatch.alert->title, "两次密码输入不同");
  EXPECT_EQ(mismatch.alert->message, "请重新输入密码");
  EXPECT_TRUE(mismatch.focusPassword1);
  EXPECT_TRUE(mismatch.params.is_null());

  auto sent = tlvo::ForgetPasswordCore::decide(true, Form{"139", "654321", "new", "new"}, 5);
  EXPECT_FALSE(sent.alert);
  // The first password becomes "password", the code becomes "verify_code" and the id 5 is sent as
  // "verify_id".
  EXPECT_EQ(sent.params,
            (Value{{"phone", "139"}, {"password", "new"}, {"verify_code", "654321"}, {"verify_id", 5}}));

  // Two empty passwords are equal and go out; no code asked for leaves the id out.
  auto empty = tlvo::ForgetPasswordCore::decide(true, Form{"139", "", "", ""}, nullptr);
  EXPECT_FALSE(empty.alert);
  EXPECT_EQ(empty.params, (Value{{"phone", "139"}, {"password", ""}, {"verify_code", ""}}));
}

TEST(ForgetPasswordCoreTest, SuccessIsTheTextOneOfSuccess) {
  struct Case {
    Value reply;
    bool succeeded;
  };
  // Only true, 1, 1.0 and "1" count as success; the text "true", 2, 0, false and a missing flag
  // all fail.
  const std::vector<Case> cases = {
      {{{"success", true}}, true},          {{{"success", 1}}, true},      {{{"success", "1"}}, true},
      {{{"success", 1.0}}, true},           {{{"success", 0}}, false},     {{{"success", "true"}}, false},
      {{{"data", Value::object()}}, false}, {{{"success", false}}, false}, {{{"success", 2}}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tlvo::ForgetPasswordCore::succeeded(c.reply), c.succeeded) << c.reply.dump();
}

TEST(ForgetPasswordCoreTest, ReturnMovesThroughTheFieldsToTheCode) {
  using Field = tlvo::ForgetPasswordCore::Field;
  EXPECT_EQ(tlvo::ForgetPasswordCore::nextField(Field::phone), Field::password1);
  EXPECT_EQ(tlvo::ForgetPasswordCore::nextField(Field::password1), Field::password2);
  EXPECT_EQ(tlvo::ForgetPasswordCore::nextField(Field::password2), Field::code);
  // Return stops at the code; a field outside the chain has no next field either.
  EXPECT_EQ(tlvo::ForgetPasswordCore::nextField(Field::code), std::nullopt);
  EXPECT_EQ(tlvo::ForgetPasswordCore::nextField(Field::other), std::nullopt);
}

// ---- profile ----

TEST(EidtUserInfoCoreTest, ThePortraitSentIsTheLastUploadElseTheStoredOne) {
  const std::string base = "http://s/";
  // Every argument is fixed except the stored portrait, so each case varies only the core's state
  // and the stored value.
  auto params = [](const tlvo::EidtUserInfoCore& core, const Value& stored) {
    return core.profileParams("13800000000", "张三", "a@b.cn", 57, "tok", stored);
  };

  tlvo::EidtUserInfoCore untouched;
  // A core with no pick sends the stored portrait unchanged.
  EXPECT_EQ(params(untouched, "http://s/old"), (Value{{"phone", "13800000000"},
                                                      {"name", "张三"},
                                                      {"email", "a@b.cn"},
                                                      {"owner_id", 57},
                                                      {"token", "tok"},
                                                      {"portrait", "http://s/old"}}));
  // A null stored portrait is sent as an empty string.
  EXPECT_EQ(params(untouched, nullptr)["portrait"], "");

  tlvo::EidtUserInfoCore uploadedOnce;
  uploadedOnce.picked();
  uploadedOnce.uploaded(base, "k1");
  // After a pick and its upload, the portrait is the base joined to the uploaded key.
  EXPECT_EQ(params(uploadedOnce, "http://s/k1")["portrait"], "http://s/k1");

  tlvo::EidtUserInfoCore failed;  // picked, the upload reported nothing
  failed.picked();
  EXPECT_EQ(params(failed, "http://s/old")["portrait"], "http://s/old");

  // Two picks in a row: the address is the upload that completed last.
  tlvo::EidtUserInfoCore twice;
  twice.picked();
  twice.picked();
  // Completions arrive out of order: "first" reports last and wins, not the key of the later pick.
  twice.uploaded(base, "second");
  twice.uploaded(base, "first");
  EXPECT_EQ(params(twice, "http://s/first")["portrait"], "http://s/first");
  twice.picked();  // a third pick forgets the address until its own upload reports
  // Each pick clears the address held in the core.
  EXPECT_EQ(twice.upLoadImageName, "");
}

TEST(EidtUserInfoCoreTest, ReturnMovesNamePhoneEmail) {
  using Field = tlvo::EidtUserInfoCore::Field;
  // Return moves name, phone, email, with nothing after the email.
  EXPECT_EQ(tlvo::EidtUserInfoCore::nextField(Field::name), Field::phone);
  EXPECT_EQ(tlvo::EidtUserInfoCore::nextField(Field::phone), Field::email);
  EXPECT_EQ(tlvo::EidtUserInfoCore::nextField(Field::email), std::nullopt);
}

// ---- my info ----

TEST(MyInfoCoreTest, TwoSectionsOfMenuRows) {
  // Each row's text, whether it shows a mark, and the screen id it opens, or none.
  struct Case {
    int section, row;
    std::string text;
    bool mark;
    std::optional<std::string> screen;
  };
  const std::vector<Case> cases = {
      {0, 0, "我的常用路线", false, "commonRouteVC"},
      {1, 0, "关于我们", true, "aboutVC"},
      {1, 1, "联系客服", false, std::nullopt},
  };
  // Section 0 holds one row, section 1 holds two.
  EXPECT_EQ(tlvo::MyInfoCore::rowsInSection(0), 1);
  EXPECT_EQ(tlvo::MyInfoCore::rowsInSection(1), 2);
  for (const auto& c : cases) {
    EXPECT_EQ(tlvo::MyInfoCore::rowText(c.section, c.row), c.text);
    EXPECT_EQ(tlvo::MyInfoCore::showsMark(c.section, c.row), c.mark);
    // 联系客服 opens no screen, so its screen is nullopt.
    EXPECT_EQ(tlvo::MyInfoCore::screenForRow(c.section, c.row), c.screen);
  }
}

}  // namespace
