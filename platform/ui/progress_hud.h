#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/views.h"

namespace foundation {
class Timer;
}

namespace ui {

// A heads-up overlay over a view: a spinner with a label and details text, or text only
// (toasts). It covers its view's bounds. Shown and hidden at once (animated is recorded);
// a delayed hide runs on the main run loop and keeps the HUD until it fires; showing again
// cancels a pending delayed hide.
class ProgressHUD : public View {
 public:
  enum class Mode { Indeterminate, Text };

  ProgressHUD();
  // A new HUD added to view (in front) and shown.
  static std::shared_ptr<ProgressHUD> showHUDAddedTo(const std::shared_ptr<View>& view, bool animated);
  // Hides the frontmost HUD of view (removing it); false when it has none.
  static bool hideHUDForView(const std::shared_ptr<View>& view, bool animated);

  std::string kind() const override { return "HUD"; }
  Mode mode() const { return mode_; }
  void setMode(Mode mode) { mode_ = mode; }
  const std::string& labelText() const;
  void setLabelText(std::string text);
  const std::string& detailsLabelText() const;
  void setDetailsLabelText(std::string text);
  bool removeFromSuperViewOnHide() const { return removeOnHide_; }
  void setRemoveFromSuperViewOnHide(bool remove) { removeOnHide_ = remove; }

  void show(bool animated);
  void hide(bool animated);
  void hide(bool animated, double afterDelay);
  // Shown and not hidden since.
  bool isShowing() const { return showing_; }
  // The time left before a delayed hide, or nullopt when none is pending.
  std::optional<double> secondsUntilHidden() const;

 private:
  void cancelDelayedHide();

  Mode mode_ = Mode::Indeterminate;
  std::shared_ptr<Label> label_;
  std::shared_ptr<Label> details_;
  bool removeOnHide_ = false;
  bool showing_ = false;
  std::shared_ptr<foundation::Timer> hideTimer_;
};

}  // namespace ui
