#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/text_input.h"

namespace ui {

// A panel with buttons that stands in front of the whole window until a button closes it
// (alerts and action sheets). Several can be up at once; the last shown is in front. The
// window holds a panel while it is up; a panel's delegate is held weakly.
class ModalPanel : public View {
 public:
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
  std::string buttonTitleAtIndex(int index) const;
  int cancelButtonIndex() const { return cancelIndex_; }
  // The index of the button with the title, or -1.
  int indexOfButton(const std::string& title) const;
  bool isVisible() const;
  // A person's tap on a button: the delegate hears the click, then the panel closes (the
  // delegate hears will-dismiss and did-dismiss). False when not up or no such button.
  bool tapButtonAtIndex(int index);
  // Closes as if the button were chosen, without the click callback.
  void dismissWithClickedButtonIndex(int index, bool animated = false);
  // The button views, in index order (while up).
  const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }

 protected:
  explicit ModalPanel(std::string title);
  void showOnWindow(const std::shared_ptr<Window>& window);
  int appendButton(std::string title);
  virtual void buildContent() {}
  virtual void notifyClicked(int index) = 0;
  virtual void notifyWillDismiss(int index) = 0;
  virtual void notifyDidDismiss(int index) = 0;

  std::vector<std::string> buttonTitles_;
  int cancelIndex_ = -1;

 private:
  void close(int index);
  std::string title_;
  std::vector<std::shared_ptr<Button>> buttons_;
};

class AlertView;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void alertViewClickedButtonAtIndex(AlertView&, int /*buttonIndex*/) {}
  virtual void alertViewWillDismissWithButtonIndex(AlertView&, int /*buttonIndex*/) {}
  virtual void alertViewDidDismissWithButtonIndex(AlertView&, int /*buttonIndex*/) {}
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput };

// An alert: title, message, buttons. The cancel button (when given) is index 0 and the
// other buttons follow in order. Tell alerts apart by tag (View::setTag).
class AlertView : public ModalPanel {
 public:
  AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
            std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
  std::string kind() const override { return "Alert"; }

  const std::string& message() const { return message_; }
  void setMessage(std::string message) { message_ = std::move(message); }
  std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
  int addButtonWithTitle(std::string title) { return appendButton(std::move(title)); }
  int firstOtherButtonIndex() const;
  AlertViewStyle alertViewStyle() const { return style_; }
  void setAlertViewStyle(AlertViewStyle style);
  // The input field of the text-input styles (index 0, named "alertTextField"), else null.
  std::shared_ptr<TextField> textFieldAtIndex(int index) const;

  // Puts the alert up in front of the key window.
  void show();

 protected:
  void buildContent() override;
  void notifyClicked(int index) override;
  void notifyWillDismiss(int index) override;
  void notifyDidDismiss(int index) override;

 private:
  std::string message_;
  std::weak_ptr<AlertViewDelegate> delegate_;
  AlertViewStyle style_ = AlertViewStyle::Default;
  std::shared_ptr<TextField> field_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> messageLabel_;
};

class ActionSheet;

class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void actionSheetClickedButtonAtIndex(ActionSheet&, int /*buttonIndex*/) {}
  virtual void actionSheetWillDismissWithButtonIndex(ActionSheet&, int /*buttonIndex*/) {}
  virtual void actionSheetDidDismissWithButtonIndex(ActionSheet&, int /*buttonIndex*/) {}
};

// A choice of actions. Indexes: the destructive button (when given) is 0, the other
// buttons follow, and the cancel button (when given) comes last.
class ActionSheet : public ModalPanel {
 public:
  ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
              std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
              std::vector<std::string> otherButtonTitles = {});
  std::string kind() const override { return "ActionSheet"; }

  int destructiveButtonIndex() const { return destructiveIndex_; }
  std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
  // Puts the sheet up in front of the view's window (the key window when the view has none).
  void showInView(const std::shared_ptr<View>& view);

 protected:
  void buildContent() override;
  void notifyClicked(int index) override;
  void notifyWillDismiss(int index) override;
  void notifyDidDismiss(int index) override;

 private:
  std::weak_ptr<ActionSheetDelegate> delegate_;
  int destructiveIndex_ = -1;
  std::shared_ptr<Label> titleLabel_;
};

}  // namespace ui
