/*
 * Lays out modal panels, alerts and action sheets, as rows on a window and routes button taps
 * through overridable notify hooks. ModalPanel keeps the button titles. showOnWindow asks the
 * subclass's buildContent for its labels and field, stacks them in rows 44 high, and adds one
 * button per title below them. A tap goes to tapButtonAtIndex, which notifies the click and then,
 * if the panel is still shown, closes it: will-dismiss, removal, did-dismiss. AlertView and
 * ActionSheet differ in button order, and each forwards every hook to a weakly held delegate.
 */
#include "platform/ui/alert.h"

#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace ui {

ModalPanel::ModalPanel(std::string title) : title_(std::move(title)) {}

std::string ModalPanel::buttonTitleAtIndex(int index) const {
  // An out-of-range index gives "".
  return index >= 0 && index < numberOfButtons() ? buttonTitles_[index] : "";
}

int ModalPanel::indexOfButton(const std::string& title) const {
  for (int i = 0; i < numberOfButtons(); ++i)
    if (buttonTitles_[i] == title) return i;
  // With duplicate titles, the first match wins; no match gives -1.
  return -1;
}

int ModalPanel::appendButton(std::string title) {
  buttonTitles_.push_back(std::move(title));
  // Returns the new button's index: the third title appended gets 2.
  return numberOfButtons() - 1;
}

bool ModalPanel::isVisible() const {
  // Shown means having a superview; close() and dismissal end it by removal.
  return superview() != nullptr;
}

void ModalPanel::showOnWindow(const std::shared_ptr<Window>& window) {
  // Nothing happens without a window or while already shown, so the panel is never added twice.
  if (!window || isVisible()) return;
  setFrame(window->bounds());
  // The buttons of an earlier showing are removed so that showing again does not duplicate them.
  for (const auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  buildContent();
  // Title, message, field and buttons stacked top to bottom, each a row of its own, so a
  // touch on one reaches it.
  double y = 0;
  // Only the content from buildContent is present here, because the old buttons were removed. With
  // a title and a message, the rows are at y 0 and 44, and the buttons start at 88.
  for (const auto& v : subviews()) {
    v->setFrame(Rect(0, y, bounds().width(), 44));
    y += 44;
  }
  // The action captures the panel weakly because the panel holds its buttons; a strong capture
  // would make the panel and button keep each other alive.
  std::weak_ptr<View> weak = weak_from_this();
  for (int i = 0; i < numberOfButtons(); ++i) {
    // Button i is placed at y + 44 × i, under the content rows.
    auto button = std::make_shared<Button>(Rect(0, y + 44.0 * i, bounds().width(), 44));
    button->setTitle(buttonTitles_[i]);
    button->addAction(
        [weak, i](Control&) {
          if (auto self = std::static_pointer_cast<ModalPanel>(weak.lock())) self->tapButtonAtIndex(i);
        },
        ControlEvent::TouchUpInside);
    addSubview(button);
    buttons_.push_back(button);
  }
  window->addSubview(shared_from_this());
}

bool ModalPanel::tapButtonAtIndex(int index) {
  if (!isVisible() || index < 0 || index >= numberOfButtons()) return false;
  // The panel is held for the whole tap, because a click handler may dismiss it and drop the last
  // reference.
  auto keep = shared_from_this();
  notifyClicked(index);
  // When the click handler has already dismissed the panel, it is not closed a second time.
  if (isVisible()) close(index);
  return true;
}

void ModalPanel::dismissWithClickedButtonIndex(int index, bool) {
  // The animation flag is ignored, and a panel that is not shown is left alone.
  if (isVisible()) close(index);
}

void ModalPanel::close(int index) {
  // The panel is held because removeFromSuperview may release it before did-dismiss is sent.
  auto keep = shared_from_this();
  notifyWillDismiss(index);
  removeFromSuperview();
  notifyDidDismiss(index);
}

namespace {

std::shared_ptr<Label> panelLabel(const std::string& name, const std::string& text) {
  auto label = std::make_shared<Label>();
  label->setName(name);
  label->setText(text);
  label->setNumberOfLines(0);
  return label;
}

}  // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : ModalPanel(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
  // The cancel button, when given, gets index 0 and the other titles follow.
  if (cancelButtonTitle) cancelIndex_ = appendButton(*cancelButtonTitle);
  for (auto& t : otherButtonTitles) appendButton(std::move(t));
}

int AlertView::firstOtherButtonIndex() const {
  // Other buttons start at 1 when cancel holds index 0. With cancel alone, first is 1 and there is
  // 1 button, so the result is -1.
  int first = cancelIndex_ == 0 ? 1 : 0;
  return first < numberOfButtons() ? first : -1;
}

void AlertView::setAlertViewStyle(AlertViewStyle style) {
  style_ = style;
  // The Default style drops the field entirely.
  if (style == AlertViewStyle::Default) {
    if (field_) field_->removeFromSuperview();
    field_.reset();
    return;
  }
  // An existing field is reused, so text typed into it survives switching between plain and secure
  // input.
  if (!field_) {
    field_ = std::make_shared<TextField>();
    field_->setName("alertTextField");
  }
  field_->setSecureTextEntry(style == AlertViewStyle::SecureTextInput);
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(int index) const {
  // There is one field at most, at index 0.
  return index == 0 ? field_ : nullptr;
}

void AlertView::show() {
  showOnWindow(Application::shared().keyWindow());
}

void AlertView::buildContent() {
  // The old labels are removed so that showing again does not stack duplicates.
  for (auto* label : {&titleLabel_, &messageLabel_})
    if (*label) (*label)->removeFromSuperview();
  titleLabel_ = panelLabel("alertTitle", title());
  messageLabel_ = panelLabel("alertMessage", message_);
  addSubview(titleLabel_);
  addSubview(messageLabel_);
  // The field is added after the labels, so it takes the third row.
  if (field_) addSubview(field_);
}

void AlertView::notifyClicked(int index) {
  callDelegate(delegate_, [&](AlertViewDelegate& d) { d.alertViewClickedButtonAtIndex(*this, index); });
}

void AlertView::notifyWillDismiss(int index) {
  callDelegate(delegate_, [&](AlertViewDelegate& d) { d.alertViewWillDismissWithButtonIndex(*this, index); });
}

void AlertView::notifyDidDismiss(int index) {
  callDelegate(delegate_, [&](AlertViewDelegate& d) { d.alertViewDidDismissWithButtonIndex(*this, index); });
}

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : ModalPanel(std::move(title)), delegate_(std::move(delegate)) {
  // The sheet's order is destructive button first, then the other titles, then cancel last.
  if (destructiveButtonTitle) destructiveIndex_ = appendButton(*destructiveButtonTitle);
  for (auto& t : otherButtonTitles) appendButton(std::move(t));
  if (cancelButtonTitle) cancelIndex_ = appendButton(*cancelButtonTitle);
}

void ActionSheet::showInView(const std::shared_ptr<View>& view) {
  // The anchor's window is used, falling back to the key window when there is no anchor or the
  // anchor is not in a window.
  auto window = view ? view->window() : nullptr;
  showOnWindow(window ? window : Application::shared().keyWindow());
}

void ActionSheet::buildContent() {
  if (titleLabel_) titleLabel_->removeFromSuperview();
  titleLabel_ = panelLabel("sheetTitle", title());
  addSubview(titleLabel_);
}

void ActionSheet::notifyClicked(int index) {
  callDelegate(delegate_, [&](ActionSheetDelegate& d) { d.actionSheetClickedButtonAtIndex(*this, index); });
}

void ActionSheet::notifyWillDismiss(int index) {
  callDelegate(delegate_,
               [&](ActionSheetDelegate& d) { d.actionSheetWillDismissWithButtonIndex(*this, index); });
}

void ActionSheet::notifyDidDismiss(int index) {
  callDelegate(delegate_,
               [&](ActionSheetDelegate& d) { d.actionSheetDidDismissWithButtonIndex(*this, index); });
}

}  // namespace ui
