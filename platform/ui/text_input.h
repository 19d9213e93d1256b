#pragma once

#include <memory>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/views.h"

namespace ui {

enum class KeyboardType {
  Default,
  ASCIICapable,
  NumbersAndPunctuation,
  URL,
  NumberPad,
  PhonePad,
  EmailAddress,
  DecimalPad
};
enum class ReturnKeyType { Default, Go, Next, Done, Search, Send };
// When a field's clear button shows (never while the field is empty).
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// The text of a field or area as a person edits it, with its number of characters (code points,
// as a Range counts them) kept as it changes: an edit at the end (a keystroke, the delete key)
// costs what it changes, however long the text.
class EditableText {
 public:
  const std::string& text() const { return text_; }
  size_t length() const { return length_; }
  void set(std::string text);
  // The characters of the range replaced; a range past the end is cut to the end.
  void replace(Range range, const std::string& characters);

  Range end() const { return {length_, 0}; }
  Range lastCharacter() const { return {length_ - 1, 1}; }
  Range whole() const { return {0, length_}; }

 private:
  // The byte offset of the character with the given index (the text's size past the end),
  // counted from the nearer end of the text.
  size_t byteOffset(size_t index) const;

  std::string text_;
  size_t length_ = 0;
};

class TextField;

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  virtual bool textFieldShouldChangeCharactersInRangeReplacementString(TextField&, Range,
                                                                       const std::string&) {
    return true;
  }
  virtual bool textFieldShouldClear(TextField&) { return true; }
  virtual bool textFieldShouldReturn(TextField&) { return true; }
  virtual void textFieldDidEndEditing(TextField&) {}
};

// A one-line text input. Setting the text in code sends nothing. A person's edits (typing
// through the keyboard while the field is first responder) ask the delegate, then change
// the text, send EditingChanged and post kTextFieldTextDidChangeNotification with the field
// as object. Beginning and ending editing send EditingDidBegin / EditingDidEnd.
class TextField : public Control {
 public:
  TextField();
  explicit TextField(const Rect& frame);
  std::string kind() const override { return "TextField"; }

  const std::string& text() const { return text_.text(); }
  void setText(std::string text) { text_.set(std::move(text)); }
  // The number of characters (code points) of the text, as a Range counts them.
  size_t textLength() const { return text_.length(); }
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool secure) { secure_ = secure; }
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
  ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
  Font font() const { return font_; }
  void setFont(Font font) { font_ = std::move(font); }
  Color textColor() const { return textColor_; }
  void setTextColor(Color color) { textColor_ = color; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
  void setClearButtonMode(TextFieldViewMode mode) { clearButtonMode_ = mode; }
  bool isClearButtonShowing() const;
  std::shared_ptr<View> leftView() const { return leftView_; }
  void setLeftView(std::shared_ptr<View> view) { leftView_ = std::move(view); }
  void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }

  bool canBecomeFirstResponder() const override { return isEnabled(); }

  // Keystrokes of a person, at the end of the text; they need the field to be editing.
  // False when the field is not editing or the delegate refused the change.
  bool insertText(const std::string& characters);
  bool deleteBackward();
  // The whole text selected, then the delete key: one change of the whole range to nothing.
  // True at once for an empty text (there is nothing to select).
  bool deleteAll();
  // The return key: asks the delegate (textFieldShouldReturn); when it answers yes,
  // EditingDidEndOnExit is sent and, when that event has actions, the field stops editing.
  // False when the field is not editing or the delegate said no.
  bool pressReturn();
  // A tap on the clear button while it shows: the field begins editing when it was not,
  // asks the delegate (textFieldShouldClear) and, when it answers yes, empties itself as an
  // edit (EditingChanged, kTextFieldTextDidChangeNotification). False when nothing shows or
  // the delegate said no.
  bool tapClearButton();

 protected:
  bool shouldBeginEditing() override;
  void didBeginEditing() override;
  void didEndEditing() override;

 private:
  bool replace(Range range, const std::string& characters);

  EditableText text_;
  std::string placeholder_;
  bool secure_ = false;
  KeyboardType keyboardType_ = KeyboardType::Default;
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
  TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  std::shared_ptr<View> leftView_;
  std::weak_ptr<TextFieldDelegate> delegate_;
};

class TextView;

class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView&) { return true; }
  virtual void textViewDidBeginEditing(TextView&) {}
  virtual bool textViewShouldChangeTextInRangeReplacementText(TextView&, Range, const std::string&) {
    return true;
  }
  virtual void textViewDidChange(TextView&) {}
  virtual void textViewDidEndEditing(TextView&) {}
};

// A text area. The return key is a keystroke like any other ("\n" goes through
// textViewShouldChangeTextInRangeReplacementText).
class TextView : public ScrollView {
 public:
  TextView();
  explicit TextView(const Rect& frame);
  std::string kind() const override { return "TextView"; }

  const std::string& text() const { return text_.text(); }
  void setText(std::string text) { text_.set(std::move(text)); }
  // As TextField::textLength.
  size_t textLength() const { return text_.length(); }
  Font font() const { return font_; }
  void setFont(Font font) { font_ = std::move(font); }
  Color textColor() const { return textColor_; }
  void setTextColor(Color color) { textColor_ = color; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }
  void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }

  bool canBecomeFirstResponder() const override { return editable_; }
  bool insertText(const std::string& characters);
  bool deleteBackward();
  // As TextField::deleteAll.
  bool deleteAll();

 protected:
  bool shouldBeginEditing() override;
  void didBeginEditing() override;
  void didEndEditing() override;

 private:
  bool replace(Range range, const std::string& characters);

  EditableText text_;
  Font font_ = Font::system(12);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  bool editable_ = true;
  std::weak_ptr<TextViewDelegate> delegate_;
};

}  // namespace ui
