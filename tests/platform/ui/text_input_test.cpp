/*
 * Tests text fields and a text view, driven as a user would through the driver's typing, erasing,
 * clearing and return keys, and as code would through setText and the responder calls. A form
 * screen is the delegate of its inputs. It writes every delegate call, every phone-field target
 * event and, through the notification hook set in the fixture, every posted notification into one
 * shared log. A test can then compare the whole order of what happened. The phone field's delegate
 * caps it at 11 characters; the position field refuses to begin; the remark view refuses line
 * breaks.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/notifications.h"
#include "platform/ui/text_input.h"
#include "platform/ui/window.h"
#include "support/ui_test.h"

namespace {

using Log = std::vector<std::string>;

// A form with a phone field (at most 11 characters), a password field, a field that never
// edits (it opens something else instead) and a remark text view that refuses line breaks.
class FormScreen : public ui::ViewController, public ui::TextFieldDelegate, public ui::TextViewDelegate {
 public:
  // The log is shared with the fixture, which reads it; the screen only appends.
  explicit FormScreen(std::shared_ptr<Log> log) : log_(std::move(log)) {}

  // Runs when the fixture sets the screen as the window's root; the fixture clears the log
  // afterwards, so nothing logged during loading shows in tests.
  void viewDidLoad() override {
    // Each field is made by field(), which also adds it to the view, in this order.
    phone = field("txtPhone");
    password = field("txtPsw");
    position = field("txtPosition");
    remark = std::make_shared<ui::TextView>();
    remark->setName("txvRemark");
    remark->setDelegate(self<ui::TextViewDelegate>());
    view()->addSubview(remark);
    // Only the phone field has targets, so every phone changed, began and ended line comes from it
    // alone; the screen is passed as a weak owner.
    phone->addTarget(
        weak_from_this(), [this](ui::Control&) { log_->push_back("phone changed " + phone->text()); },
        ui::ControlEvent::EditingChanged);
    phone->addTarget(
        weak_from_this(), [this](ui::Control&) { log_->push_back("phone began"); },
        ui::ControlEvent::EditingDidBegin);
    phone->addTarget(
        weak_from_this(), [this](ui::Control&) { log_->push_back("phone ended"); },
        ui::ControlEvent::EditingDidEnd);
  }

  // Logs every ask, refused ones included, which is how the position test sees a tap ask a second
  // time.
  bool textFieldShouldBeginEditing(ui::TextField& f) override {
    log_->push_back("shouldBegin " + f.name());
    // The position field never begins editing; every other field may.
    return &f != position.get();
  }
  void textFieldDidBeginEditing(ui::TextField& f) override { log_->push_back("didBegin " + f.name()); }
  bool textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField& f, ui::Range range,
                                                               const std::string& s) override {
    log_->push_back("shouldChange " + f.name() + " " + std::to_string(range.location) + "+" +
                    std::to_string(range.length) + " \"" + s + "\"");
    // Allows a phone-field change only while the result stays at 11 characters or fewer: the
    // current length, minus the characters the range removes, plus those inserted. Example: at 11
    // characters, typing one more gives 11 - 0 + 1 = 12 and is refused; one backspace at 11 gives
    // 11 - 1 + 0 = 10 and is allowed. The counts are in characters, not bytes.
    return &f != phone.get() || f.textLength() - range.length + ui::characterCount(s) <= 11;
  }
  bool textFieldShouldClear(ui::TextField& f) override {
    log_->push_back("shouldClear " + f.name());
    // The clear test flips clears to see a refused clear and then an accepted one.
    return clears;
  }
  bool textFieldShouldReturn(ui::TextField& f) override {
    log_->push_back("shouldReturn " + f.name());
    // The search field's answer is whatever returns holds, so the return test can refuse or
    // accept; the focus moves below are skipped for it.
    if (&f == search.get()) return returns;
    // Return on the phone field moves focus to the password field, keeping the keyboard up.
    if (&f == phone.get()) password->becomeFirstResponder();
    // Return on the password field ends editing, which hides the keyboard.
    if (&f == password.get()) f.resignFirstResponder();
    return true;
  }
  void textFieldDidEndEditing(ui::TextField& f) override { log_->push_back("didEnd " + f.name()); }
  bool textViewShouldChangeTextInRangeReplacementText(ui::TextView&, ui::Range,
                                                      const std::string& s) override {
    // A line break closes the keyboard instead of being inserted; refusing it leaves the text
    // unchanged.
    if (s == "\n") {
      remark->resignFirstResponder();
      return false;
    }
    return true;
  }

  // search stays null until a test makes and adds it.
  std::shared_ptr<ui::TextField> phone, password, position, search;
  std::shared_ptr<ui::TextView> remark;
  bool clears = true;
  bool returns = true;

 private:
  // Makes a named field with this screen as its delegate and adds it to the view; the driver finds
  // fields by these names.
  std::shared_ptr<ui::TextField> field(const std::string& name) {
    auto f = std::make_shared<ui::TextField>();
    f->setName(name);
    f->setDelegate(self<ui::TextFieldDelegate>());
    view()->addSubview(f);
    return f;
  }
  std::shared_ptr<Log> log_;
};

// Fixture: installs the notification hook before the screen is shown, so notifications from
// showing it are heard, then clears the log so each test starts empty.
class TextInputTest : public testsupport::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    ui::setNotificationHook(
        [this](const std::string& name, const std::shared_ptr<void>& object, const foundation::Value& info) {
          std::string line = "post " + name;
          // Notifications posted by the phone field are marked; those from other inputs are logged
          // with no sender.
          if (object == std::static_pointer_cast<void>(screen->phone)) line += " from phone";
          // The keyboard-will-show line also carries the y of the keyboard's end frame, read from
          // the notification's info.
          if (name == ui::kKeyboardWillShowNotification)
            line += " to y=" + foundation::textOf(info[ui::kKeyboardFrameEndUserInfoKey]["y"]);
          log->push_back(line);
        });
    // The hook reads screen->phone, so screen is set here, before anything is shown.
    screen = std::make_shared<FormScreen>(log);
    window()->setRootViewController(screen);
    // Whatever showing the screen logged is dropped, so every expected log begins with the test's
    // own first step.
    log->clear();
  }

  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::shared_ptr<FormScreen> screen;
};

// Typing into a field that is not editing first asks it to begin, tells the delegate and then the
// target, and shows the keyboard with two notifications. Each character then asks the delegate,
// updates the text, fires EditingChanged and posts the change notification, in that order.
TEST_F(TextInputTest, TypingIsAUserEditWithHooksEventsAndNotifications) {
  driver.typeText("txtPhone", "1a");
  EXPECT_EQ(*log, (Log{
                      "shouldBegin txtPhone",
                      "didBegin txtPhone",
                      "phone began",
                      "post KeyboardWillChangeFrameNotification",
                      "post KeyboardWillShowNotification to y=352",
                      "shouldChange txtPhone 0+0 \"1\"",
                      "phone changed 1",
                      "post TextFieldTextDidChangeNotification from phone",
                      "shouldChange txtPhone 1+0 \"a\"",
                      "phone changed 1a",
                      "post TextFieldTextDidChangeNotification from phone",
                  }));
  // Both characters were accepted, since 2 is well under 11.
  EXPECT_EQ(screen->phone->text(), "1a");
  EXPECT_TRUE(window()->isKeyboardVisible());
}

TEST_F(TextInputTest, TextSetInCodeSendsNothing) {
  // Setting text in code asks no delegate and fires no event or notification.
  screen->phone->setText("13800000000");
  EXPECT_TRUE(log->empty());
  EXPECT_EQ(screen->phone->text(), "13800000000");
  // insertText only works on an input that is editing; otherwise it returns false and changes
  // nothing.
  EXPECT_FALSE(screen->phone->insertText("1"));  // not editing: no keystrokes
  EXPECT_TRUE(log->empty());
}

TEST_F(TextInputTest, RefusedKeystrokesLeaveTheTextAlone) {
  // Thirteen characters typed: the first 11 are accepted and the last two are refused by the
  // delegate.
  driver.typeText("txtPhone", "1380013800099");
  EXPECT_EQ(screen->phone->text(), "13800138000");
  driver.deleteBackward("txtPhone", 2);
  // Deleting backward twice removes two of the 11, leaving 9.
  EXPECT_EQ(screen->phone->text(), "138001380");
  int changes = 0;
  for (const auto& line : *log) changes += line == "post TextFieldTextDidChangeNotification from phone";
  // Only accepted edits post a change notification: 11 typed plus 2 deleted; the two refused
  // keystrokes post none.
  EXPECT_EQ(changes, 11 + 2);
}

// Erasing is one edit of the whole text, as selecting all and pressing delete is: the delegate
// is asked once for the whole range, and a field not editing begins first.
TEST_F(TextInputTest, ErasingSelectsTheWholeTextAndDeletesItInOneChange) {
  // The text is set in code, so the field is not editing when the erase starts.
  screen->phone->setText("13800");
  driver.eraseText("txtPhone");
  ASSERT_GE(log->size(), 3u);
  // The erase begins editing first, as typing does.
  EXPECT_EQ(log->front(), "shouldBegin txtPhone");
  // The last three entries: one delegate ask for the whole range 0+5 with an empty replacement,
  // then one change event and one notification.
  EXPECT_EQ(Log(log->end() - 3, log->end()), (Log{
                                                 "shouldChange txtPhone 0+5 \"\"",
                                                 "phone changed ",
                                                 "post TextFieldTextDidChangeNotification from phone",
                                             }));
  EXPECT_EQ(screen->phone->text(), "");
  log->clear();
  // The field is now editing and empty, so the erase has nothing to begin or select and logs
  // nothing.
  driver.eraseText("txtPhone");  // nothing to select: nothing asked
  EXPECT_EQ(*log, Log{});
  // An erased, empty field still takes typing.
  driver.typeText("txtPhone", "1");
  EXPECT_EQ(screen->phone->text(), "1");

  screen->remark->setText("天气很好");
  // A text view erases the same way; its delegate methods here log nothing.
  driver.eraseText("txvRemark");
  EXPECT_EQ(screen->remark->text(), "");
}

TEST_F(TextInputTest, AnEraseTheDelegateRefusesLeavesTheText) {
  // The phone field refuses a change that would leave it longer than 11 digits; the password
  // field of this form refuses nothing, so a refusing delegate is put on it.
  struct Refusing : ui::TextFieldDelegate {
    bool textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField&, ui::Range,
                                                                 const std::string&) override {
      // Refuses every change, including the one an erase asks for.
      return false;
    }
  };
  auto refusing = std::make_shared<Refusing>();
  screen->password->setText("秘密");
  // The screen no longer answers for this field; only the refusing delegate does.
  screen->password->setDelegate(refusing);
  // A refused erase makes the driver throw instead of passing silently.
  EXPECT_THROW(driver.eraseText("txtPsw"), ui::DriverError);
  EXPECT_EQ(screen->password->text(), "秘密");
}

TEST_F(TextInputTest, AFieldThatRefusesToBeginTakesNoTyping) {
  // The delegate refuses to begin, so the driver cannot type and throws.
  EXPECT_THROW(driver.typeText("txtPosition", "x"), ui::DriverError);
  driver.tap("txtPosition");  // a tap asks again; the screen may open something else then
  // Both attempts asked the delegate and neither began editing, so nothing else was logged.
  EXPECT_EQ(*log, (Log{"shouldBegin txtPosition", "shouldBegin txtPosition"}));
  // Editing never began, so the keyboard never showed.
  EXPECT_FALSE(window()->isKeyboardVisible());
}

TEST_F(TextInputTest, ReturnMovesFocusWithTheKeyboardUpThenClosesIt) {
  // The return on the phone field moves focus to the password field.
  driver.typeText("txtPhone", "1\n");
  EXPECT_TRUE(screen->password->isFirstResponder());
  log->clear();
  // The password field is already editing, so no begin is logged; its change notifications have no
  // sender label, because only the phone field's are marked.
  driver.typeText("txtPsw", "pw\n");
  // The return's resign ends editing, and with no input editing the keyboard hides.
  EXPECT_EQ(*log, (Log{
                      "shouldChange txtPsw 0+0 \"p\"",
                      "post TextFieldTextDidChangeNotification",
                      "shouldChange txtPsw 1+0 \"w\"",
                      "post TextFieldTextDidChangeNotification",
                      "shouldReturn txtPsw",
                      "didEnd txtPsw",
                      "post KeyboardWillChangeFrameNotification",
                      "post KeyboardWillHideNotification",
                  }));
  EXPECT_FALSE(window()->isKeyboardVisible());
  // Nothing is first responder after the resign.
  EXPECT_EQ(window()->firstResponder(), nullptr);
  // The x begins editing again and is typed; the return then resigns, so the y has no editing
  // field to go to.
  EXPECT_THROW(driver.typeText("txtPsw", "x\ny"), ui::DriverError);  // editing ended at the return
}

// What the return key does depends on the delegate's answer and on whether the field has an
// EditingDidEndOnExit action.
TEST_F(TextInputTest, TheDelegatesAnswerDecidesWhatReturnDoes) {
  // A field with an action for the return (the search field of an address picker).
  auto search = screen->search = std::make_shared<ui::TextField>();
  search->setName("txtSearch");
  // The screen is also the search field's delegate, and its shouldReturn answers for search with
  // returns.
  search->setDelegate(screen);
  // Runs on an accepted return; the log shows it before didEnd.
  search->addAction([this](ui::Control&) { log->push_back("search"); },
                    ui::ControlEvent::EditingDidEndOnExit);
  screen->view()->addSubview(search);
  // Typing begins editing, so the field is first responder for the presses below.
  driver.typeText("txtSearch", "人民");
  screen->returns = false;
  log->clear();
  // With the delegate refusing, return does nothing past the ask: no action runs and editing goes
  // on.
  driver.pressReturn("txtSearch");
  EXPECT_EQ(*log, (Log{"shouldReturn txtSearch"}));
  EXPECT_TRUE(search->isFirstResponder());

  screen->returns = true;
  log->clear();
  // An accepted return with the action runs the action, then ends editing and hides the keyboard.
  driver.pressReturn("txtSearch");
  EXPECT_EQ(*log, (Log{"shouldReturn txtSearch", "search", "didEnd txtSearch",
                       "post KeyboardWillChangeFrameNotification", "post KeyboardWillHideNotification"}));
  EXPECT_THROW(driver.pressReturn("txtSearch"), ui::DriverError);  // no keyboard any more

  // Without an action for it, an accepted return leaves the field editing.
  search->removeAllTargets();
  // A tap begins editing again after the previous return ended it.
  driver.tap("txtSearch");
  log->clear();
  driver.pressReturn("txtSearch");
  EXPECT_EQ(*log, (Log{"shouldReturn txtSearch"}));
  // The field stays first responder, since no action acted on the accepted return.
  EXPECT_TRUE(search->isFirstResponder());
}

// Checks the clear button's visibility for each mode with the field editing and not, then checks
// the driver's clear against the delegate's answer.
TEST_F(TextInputTest, TheClearButtonShowsByItsModeAndClearsWhenTheDelegateAgrees) {
  using Mode = ui::TextFieldViewMode;
  // One row of the table below: a mode, whether the field is editing, and whether the button
  // should show.
  struct Case {
    Mode mode;
    bool editing;
    bool shows;
  };
  const Case cases[] = {
      {Mode::Never, true, false},         {Mode::Never, false, false},
      {Mode::WhileEditing, true, true},   {Mode::WhileEditing, false, false},
      {Mode::UnlessEditing, true, false}, {Mode::UnlessEditing, false, true},
      {Mode::Always, true, true},         {Mode::Always, false, true},
  };
  auto phone = screen->phone;
  for (const auto& c : cases) {
    // The trace number is the mode's enum value times 2, plus 1 when editing, so a failure names
    // its row.
    SCOPED_TRACE(static_cast<int>(c.mode) * 2 + c.editing);
    phone->setClearButtonMode(c.mode);
    // Empty text first, so the check that an empty field shows no button holds in every mode.
    phone->setText("");
    if (c.editing)
      phone->becomeFirstResponder();
    else
      phone->resignFirstResponder();
    EXPECT_FALSE(phone->isClearButtonShowing());  // never on an empty field
    phone->setText("138");
    EXPECT_EQ(phone->isClearButtonShowing(), c.shows);
    // The render marks a showing button with this text.
    EXPECT_EQ(driver.render().find("(clear button)") != std::string::npos, c.shows);
  }

  phone->setClearButtonMode(Mode::Always);
  // The field is not editing when the clears start, and Always still shows the button.
  phone->resignFirstResponder();
  screen->clears = false;
  log->clear();
  // The clear begins editing first, then asks the delegate, which refuses, so the text stays.
  driver.clearText("txtPhone");
  EXPECT_EQ(phone->text(), "138");
  screen->clears = true;
  // The field is already editing, so only the ask is repeated; this time the text is emptied with
  // one change event and one notification.
  driver.clearText("txtPhone");
  EXPECT_EQ(phone->text(), "");
  EXPECT_EQ(*log, (Log{
                      "shouldBegin txtPhone",
                      "didBegin txtPhone",
                      "phone began",
                      "post KeyboardWillChangeFrameNotification",
                      "post KeyboardWillShowNotification to y=352",
                      "shouldClear txtPhone",
                      "shouldClear txtPhone",
                      "phone changed ",
                      "post TextFieldTextDidChangeNotification from phone",
                  }));
  EXPECT_THROW(driver.clearText("txtPhone"), ui::DriverError);  // nothing to clear
  EXPECT_THROW(driver.clearText("txtPsw"), ui::DriverError);    // no clear button
}

TEST_F(TextInputTest, SwitchingFieldsKeepsTheKeyboardUp) {
  driver.tap("txtPhone");
  log->clear();
  driver.tap("txtPsw");
  // Moving focus asks the new field first, ends the old one, then begins the new; the keyboard
  // stays up, so no keyboard notification is posted.
  EXPECT_EQ(*log, (Log{"shouldBegin txtPsw", "didEnd txtPhone", "phone ended", "didBegin txtPsw"}));
}

TEST_F(TextInputTest, ATextViewTakesReturnAsAKeystrokeTheDelegateMayRefuse) {
  // A text view takes multi-byte characters one keystroke each.
  driver.typeText("txvRemark", "轻拿轻放");
  EXPECT_EQ(screen->remark->text(), "轻拿轻放");
  // One backspace removes one whole character, not a byte.
  driver.deleteBackward("txvRemark");
  EXPECT_EQ(screen->remark->text(), "轻拿轻");
  EXPECT_THROW(driver.typeText("txvRemark", "\nx"), ui::DriverError);  // the return closed the keyboard
  // The delegate refused the line break and resigned, so the text is unchanged and the x was never
  // typed.
  EXPECT_EQ(screen->remark->text(), "轻拿轻");
  EXPECT_FALSE(window()->isKeyboardVisible());
}

TEST_F(TextInputTest, LeavingTheWindowEndsEditing) {
  driver.typeText("txtPhone", "1");
  log->clear();
  // Replacing the root controller takes the form out of the window, which ends the phone field's
  // editing and hides the keyboard.
  window()->setRootViewController(std::make_shared<ui::ViewController>());
  EXPECT_EQ(*log, (Log{"didEnd txtPhone", "phone ended", "post KeyboardWillChangeFrameNotification",
                       "post KeyboardWillHideNotification"}));
  EXPECT_FALSE(screen->phone->isFirstResponder());
}

TEST_F(TextInputTest, EndEditingResignsInsideTheView) {
  driver.typeText("txtPhone", "1");
  // endEditing on a view with no first responder inside it reports false and changes nothing.
  EXPECT_FALSE(screen->password->endEditing());
  // The screen's view contains the editing phone field, so endEditing resigns it and reports true.
  EXPECT_TRUE(screen->view()->endEditing());
  EXPECT_FALSE(screen->phone->isFirstResponder());
}

// A field or a text area, for steps that edit either.
struct Editable {
  std::string name;
  // Each function holds the view it was made from, so an Editable keeps that input alive.
  std::function<std::string()> text;
  std::function<size_t()> length;
  std::function<void(std::string)> setText;
  std::function<bool(const std::string&)> insertText;
};

// Wraps any view type with name, text, textLength, setText and insertText, so the same steps run
// on a field and on a text view.
template <class T>
Editable editable(const std::shared_ptr<T>& view) {
  return {view->name(), [view] { return view->text(); }, [view] { return view->textLength(); },
          [view](std::string text) { view->setText(std::move(text)); },
          [view](const std::string& characters) { return view->insertText(characters); }};
}

// The length a field keeps through its edits, and the ranges it asks its delegate about, count
// characters however many bytes each takes: Chinese (3 bytes), an emoji (4) and an emoji with a
// skin tone, which is two characters (4 + 4).
TEST_F(TextInputTest, TheLengthFollowsEveryEditOfTextOfWideCharacters) {
  using Edit = std::function<void(const Editable&)>;
  // Typing goes through the driver, so the delegate is asked once per character.
  auto type = [this](std::string characters) -> Edit {
    return [this, characters](const Editable& e) { driver.typeText(e.name, characters); };
  };
  Edit backspace = [this](const Editable& e) { driver.deleteBackward(e.name); };
  Edit erase = [this](const Editable& e) { driver.eraseText(e.name); };
  // Setting text in code asks nothing, so this step leaves no shouldChange line.
  auto setInCode = [](std::string text) -> Edit { return [text](const Editable& e) { e.setText(text); }; };
  // Several characters in one keystroke, as a paste or a keyboard's suggestion inserts them.
  auto insertAtOnce = [](std::string characters) -> Edit {
    // Succeeds because the input is already editing from the steps before.
    return [characters](const Editable& e) { EXPECT_TRUE(e.insertText(characters)); };
  };
  // Each step holds a label for the trace, the edit, and the whole text expected after it.
  const struct {
    const char* what;
    Edit edit;
    std::string text;
  } steps[] = {
      {"typed", type("北京a"), "北京a"},
      {"an emoji typed", type("😀"), "北京a😀"},
      {"the emoji deleted", backspace, "北京a"},
      {"a letter deleted", backspace, "北京"},
      {"a skin-toned thumb typed", type("👍🏽"), "北京👍🏽"},
      {"its tone deleted", backspace, "北京👍"},
      {"two at once", insertAtOnce("上海"), "北京👍上海"},
      {"set in code", setInCode("深圳é"), "深圳é"},
      {"typed after", type("湾"), "深圳é湾"},
      {"erased", erase, ""},
      {"typed into the empty text", type("x"), "x"},
  };
  // Runs every step on the password field, then on the remark view; only the field's delegate logs
  // change requests.
  for (const auto& target : {editable(screen->password), editable(screen->remark)}) {
    for (const auto& step : steps) {
      SCOPED_TRACE(target.name + ": " + step.what);
      step.edit(target);
      EXPECT_EQ(target.text(), step.text);
      // The length is counted in characters and must agree with characterCount for each resulting
      // text.
      EXPECT_EQ(target.length(), ui::characterCount(step.text));
    }
  }
  // The field's delegate was told the ranges in characters.
  std::vector<std::string> asked;
  // Keeps only the password field's asks and cuts off the 20-character prefix shouldChange txtPsw.
  for (const auto& line : *log)
    if (line.rfind("shouldChange txtPsw ", 0) == 0) asked.push_back(line.substr(20));
  // Traced: the two Chinese characters and the letter arrive at 0, 1 and 2, and the emoji at 3;
  // deleting it asks 3+1. The skin-toned thumb is typed as two characters at 2 and 3, and one
  // backspace removes only the tone at 3+1. The pair inserted at once comes in one ask at 3. After
  // the code sets a three-character text, the next keystroke asks at 3, and erasing asks 0+4 for
  // all four.
  EXPECT_EQ(asked, (std::vector<std::string>{"0+0 \"北\"", "1+0 \"京\"", "2+0 \"a\"", "3+0 \"😀\"", "3+1 \"\"",
                                             "2+1 \"\"", "2+0 \"👍\"", "3+0 \"🏽\"", "3+1 \"\"",
                                             "3+0 \"上海\"", "3+0 \"湾\"", "0+4 \"\"", "0+0 \"x\""}));
}

// replacingCharacters works in character positions: replacing one character at 1 in a
// three-character text changes the second character.
TEST(TextRangeTest, ReplacesCharactersNotBytes) {
  EXPECT_EQ(ui::characterCount("北京a"), 3u);
  EXPECT_EQ(ui::replacingCharacters("北京a", {1, 1}, "东"), "北东a");
  EXPECT_EQ(ui::replacingCharacters("ab", {2, 0}, "c"), "abc");
  // A range starting past the end appends the replacement instead of failing.
  EXPECT_EQ(ui::replacingCharacters("ab", {5, 3}, "c"), "abc");
}

}  // namespace
