#include "platform/ui/text_input.h"

#include "platform/ui/notifications.h"

namespace ui {

namespace {

Range endOf(const std::string& text) {
  return {characterCount(text), 0};
}

Range lastCharacterOf(const std::string& text) {
  size_t n = characterCount(text);
  return {n - 1, 1};
}

Range wholeOf(const std::string& text) {
  return {0, characterCount(text)};
}

}  // namespace

TextField::TextField() = default;

TextField::TextField(const Rect& frame) : Control(frame) {}

bool TextField::shouldBeginEditing() {
  auto d = delegate();
  return !d || d->textFieldShouldBeginEditing(*this);
}

void TextField::didBeginEditing() {
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(ControlEvent::EditingDidBegin);
}

void TextField::didEndEditing() {
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(ControlEvent::EditingDidEnd);
}

bool TextField::replace(Range range, const std::string& characters) {
  if (!isFirstResponder()) return false;
  auto keep = shared_from_this();
  if (auto d = delegate();
      d && !d->textFieldShouldChangeCharactersInRangeReplacementString(*this, range, characters))
    return false;
  text_ = replacingCharacters(text_, range, characters);
  sendActionsForControlEvents(ControlEvent::EditingChanged);
  postNotification(kTextFieldTextDidChangeNotification, keep);
  return true;
}

bool TextField::insertText(const std::string& characters) {
  return replace(endOf(text_), characters);
}

bool TextField::deleteBackward() {
  return !text_.empty() && replace(lastCharacterOf(text_), "");
}

bool TextField::deleteAll() {
  return isFirstResponder() && (text_.empty() || replace(wholeOf(text_), ""));
}

bool TextField::pressReturn() {
  if (!isFirstResponder()) return false;
  auto keep = shared_from_this();
  auto d = delegate();
  if (d && !d->textFieldShouldReturn(*this)) return false;
  if (hasActions(ControlEvent::EditingDidEndOnExit)) {
    sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
    resignFirstResponder();
  }
  return true;
}

bool TextField::isClearButtonShowing() const {
  if (text_.empty()) return false;
  switch (clearButtonMode_) {
    case TextFieldViewMode::Never:
      return false;
    case TextFieldViewMode::WhileEditing:
      return isFirstResponder();
    case TextFieldViewMode::UnlessEditing:
      return !isFirstResponder();
    case TextFieldViewMode::Always:
      break;
  }
  return true;
}

bool TextField::tapClearButton() {
  if (!isClearButtonShowing()) return false;
  auto keep = shared_from_this();
  if (!isFirstResponder()) becomeFirstResponder();
  if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return false;
  text_.clear();
  sendActionsForControlEvents(ControlEvent::EditingChanged);
  postNotification(kTextFieldTextDidChangeNotification, keep);
  return true;
}

TextView::TextView() = default;

TextView::TextView(const Rect& frame) : ScrollView(frame) {}

bool TextView::shouldBeginEditing() {
  auto d = delegate_.lock();
  return !d || d->textViewShouldBeginEditing(*this);
}

void TextView::didBeginEditing() {
  if (auto d = delegate_.lock()) d->textViewDidBeginEditing(*this);
}

void TextView::didEndEditing() {
  if (auto d = delegate_.lock()) d->textViewDidEndEditing(*this);
}

bool TextView::replace(Range range, const std::string& characters) {
  if (!isFirstResponder()) return false;
  auto keep = shared_from_this();
  auto d = delegate_.lock();
  if (d && !d->textViewShouldChangeTextInRangeReplacementText(*this, range, characters)) return false;
  text_ = replacingCharacters(text_, range, characters);
  if (d) d->textViewDidChange(*this);
  return true;
}

bool TextView::insertText(const std::string& characters) {
  return replace(endOf(text_), characters);
}

bool TextView::deleteBackward() {
  return !text_.empty() && replace(lastCharacterOf(text_), "");
}

bool TextView::deleteAll() {
  return isFirstResponder() && (text_.empty() || replace(wholeOf(text_), ""));
}

}  // namespace ui
