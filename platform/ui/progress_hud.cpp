/*
 * Shows and hides the HUD instantly by setting its hidden flag and its showing flag; the animated
 * arguments change nothing here. Its two labels are subviews created in the constructor, and the
 * HUD starts hidden. A delayed hide is a main run loop timer whose callback holds a strong pointer
 * to the HUD. Every show, hide and new delayed hide first cancels the pending timer, so at most
 * one delayed hide is ever pending.
 */
#include "platform/ui/progress_hud.h"

#include <algorithm>

#include "platform/foundation/run_loop.h"

namespace ui {

ProgressHUD::ProgressHUD() : label_(std::make_shared<Label>()), details_(std::make_shared<Label>()) {
  label_->setName("hudLabel");
  details_->setName("hudDetails");
  addSubview(label_);
  addSubview(details_);
  setHidden(true);
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const std::shared_ptr<View>& view, bool animated) {
  auto hud = std::make_shared<ProgressHUD>();
  // With a null view the HUD is still created and shown, but it is attached to nothing.
  if (view) {
    hud->setFrame(Rect(0, 0, view->bounds().width(), view->bounds().height()));
    view->addSubview(hud);
  }
  hud->show(animated);
  return hud;
}

bool ProgressHUD::hideHUDForView(const std::shared_ptr<View>& view, bool animated) {
  if (!view) return false;
  const auto& subviews = view->subviews();
  // Walks back to front so the frontmost HUD is found first. The loop returns right after hiding,
  // before any further iteration over the subviews it may have removed itself from.
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
    if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(*it)) {
      hud->setRemoveFromSuperViewOnHide(true);
      hud->hide(animated);
      return true;
    }
  }
  return false;
}

const std::string& ProgressHUD::labelText() const {
  return label_->text();
}

void ProgressHUD::setLabelText(std::string text) {
  label_->setText(std::move(text));
}

const std::string& ProgressHUD::detailsLabelText() const {
  return details_->text();
}

void ProgressHUD::setDetailsLabelText(std::string text) {
  details_->setText(std::move(text));
}

void ProgressHUD::show(bool) {
  cancelDelayedHide();
  showing_ = true;
  setHidden(false);
  setAlpha(1);
  if (auto parent = superview()) parent->bringSubviewToFront(shared_from_this());
}

void ProgressHUD::hide(bool) {
  cancelDelayedHide();
  // Keeps the HUD alive through removeFromSuperview, which may drop the parent's reference while
  // this method is still running.
  auto keep = shared_from_this();
  showing_ = false;
  setHidden(true);
  if (removeOnHide_) removeFromSuperview();
}

std::optional<double> ProgressHUD::secondsUntilHidden() const {
  if (!hideTimer_ || !hideTimer_->isValid()) return std::nullopt;
  // Clamped at zero, so a timer past its fire date but not yet run reads as 0 rather than a
  // negative time.
  return std::max(0.0, hideTimer_->fireDate() - foundation::RunLoop::main().now());
}

void ProgressHUD::hide(bool animated, double afterDelay) {
  cancelDelayedHide();
  auto self = std::static_pointer_cast<ProgressHUD>(shared_from_this());
  // The callback captures a strong pointer, so a HUD removed from its view lives on until the
  // timer fires or is cancelled.
  hideTimer_ = foundation::RunLoop::main().after(afterDelay, [self, animated] { self->hide(animated); });
}

void ProgressHUD::cancelDelayedHide() {
  if (hideTimer_) hideTimer_->invalidate();
  hideTimer_.reset();
}

}  // namespace ui
