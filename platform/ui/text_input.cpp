/*
 * Keeps editable text as UTF-8 bytes with a running code-point count, and routes a person's edits
 * on a one-line field and a text area through their delegates. EditableText::replace clamps a
 * code-point range, maps both ends to byte offsets with byteOffset and splices the bytes,
 * adjusting length_ instead of recounting. TextField and TextView turn keystrokes into such ranges
 * (end, last character, whole text) for a private replace that needs first responder status and
 * the delegate's consent before the text changes and listeners hear of it.
 */
#include "platform/ui/text_input.h"

#include <algorithm>

#include "platform/ui/notifications.h"

namespace ui {

namespace {

// A UTF-8 continuation byte has its top two bits 10; every other byte starts a code point, so
// counting the others counts characters.
bool isContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

void EditableText::set(std::string text) {
  text_ = std::move(text);
  length_ = characterCount(text_);
}

size_t EditableText::byteOffset(size_t index) const {
  // Any index at or past the end maps to the byte size, which is also the end offset replace needs
  // for a range running to the end.
  if (index >= length_) return text_.size();
  // Scans from the nearer end, so an offset at the end costs about one step. Example: in "héllo"
  // (6 bytes, length_ 5, é two bytes) index 1 scans forward to byte 1, and index 4 scans back and
  // stops at the first lead byte, byte 5.
  if (index <= length_ / 2) {
    for (size_t i = 0, seen = 0; i < text_.size(); ++i)
      if (!isContinuationByte(text_[i]) && seen++ == index) return i;
  } else {
    // The character `index` is the (length_ - index)th from the end.
    for (size_t i = text_.size(), seen = 0; i-- > 0;)
      if (!isContinuationByte(text_[i]) && ++seen == length_ - index) return i;
  }
  return text_.size();
}

void EditableText::replace(Range range, const std::string& characters) {
  const size_t from = std::min(range.location, length_);
  // The span is cut to what remains after from, so to never passes length_ and a huge range.length
  // cannot overflow; with length_ 5, {3, 10} becomes characters 3 to 5.
  const size_t to = from + std::min(range.length, length_ - from);
  const size_t begin = byteOffset(from);
  // Both offsets are taken on the unchanged text, before the splice.
  text_.replace(begin, byteOffset(to) - begin, characters);
  // The count is adjusted by what was removed and added rather than recounted over the whole text.
  length_ = length_ - (to - from) + characterCount(characters);
}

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
  // A strong reference keeps the field alive through delegate calls, actions and the notification,
  // which may drop its last other owner; shared_from_this needs the field to be owned by a
  // shared_ptr.
  auto keep = shared_from_this();
  // The delegate is asked before anything changes; on refusal no action or notification goes out.
  if (auto d = delegate();
      d && !d->textFieldShouldChangeCharactersInRangeReplacementString(*this, range, characters))
    return false;
  text_.replace(range, characters);
  sendActionsForControlEvents(ControlEvent::EditingChanged);
  postNotification(kTextFieldTextDidChangeNotification, keep);
  return true;
}

bool TextField::insertText(const std::string& characters) {
  return replace(text_.end(), characters);
}

bool TextField::deleteBackward() {
  // The empty check comes first so lastCharacter, whose start is length_ - 1, is only built for a
  // non-empty text.
  return !text_.text().empty() && replace(text_.lastCharacter(), "");
}

bool TextField::deleteAll() {
  // On an empty text this is true for a first responder without asking the delegate.
  return isFirstResponder() && (text_.text().empty() || replace(text_.whole(), ""));
}

bool TextField::pressReturn() {
  if (!isFirstResponder()) return false;
  auto keep = shared_from_this();
  auto d = delegate();
  if (d && !d->textFieldShouldReturn(*this)) return false;
  // Without actions for EditingDidEndOnExit nothing is sent, the field keeps editing, and the
  // result is still true.
  if (hasActions(ControlEvent::EditingDidEndOnExit)) {
    sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
    resignFirstResponder();
  }
  return true;
}

bool TextField::isClearButtonShowing() const {
  // An empty field never shows the button, whatever the mode; Always falls through to true.
  if (text_.text().empty()) return false;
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
  // The field may begin editing here even when the delegate then refuses the clear.
  if (!isFirstResponder()) becomeFirstResponder();
  if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return false;
  // Clearing goes through set, not replace, so only textFieldShouldClear is asked, not the
  // change-characters callback.
  text_.set({});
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
  // The same delegate that approved the change hears textViewDidChange; a text view sends no
  // control events or notification.
  if (d && !d->textViewShouldChangeTextInRangeReplacementText(*this, range, characters)) return false;
  text_.replace(range, characters);
  if (d) d->textViewDidChange(*this);
  return true;
}

bool TextView::insertText(const std::string& characters) {
  return replace(text_.end(), characters);
}

bool TextView::deleteBackward() {
  return !text_.text().empty() && replace(text_.lastCharacter(), "");
}

bool TextView::deleteAll() {
  return isFirstResponder() && (text_.text().empty() || replace(text_.whole(), ""));
}

}  // namespace ui
