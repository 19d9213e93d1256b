/*
 * Builds an alert, tags it, shows it and returns it in one call; the shorter form fills in two
 * fixed button titles.
 */
#include "navigation/tl_alert_view.h"

namespace tlvo {

std::shared_ptr<ui::AlertView> TLAlertView::showAlertWith(const std::string& title, const std::string& msg,
                                                          std::weak_ptr<ui::AlertViewDelegate> delegate,
                                                          const std::optional<std::string>& cancel,
                                                          const std::optional<std::string>& other, int tag) {
  std::vector<std::string> others;
  // Without an "other" title the alert gets no extra button; the cancel title is passed on as an
  // optional.
  if (other) others.push_back(*other);
  auto alert = std::make_shared<ui::AlertView>(title, msg, std::move(delegate), cancel, std::move(others));
  alert->setTag(tag);
  alert->show();
  // Returned after show, so the caller can keep it; the delegate is held only weakly.
  return alert;
}

std::shared_ptr<ui::AlertView> TLAlertView::showAlertWith(const std::string& title, const std::string& msg,
                                                          std::weak_ptr<ui::AlertViewDelegate> delegate,
                                                          int tag) {
  // Supplies the fixed cancel and other titles and keeps the caller's tag.
  return showAlertWith(title, msg, std::move(delegate), "取消", "确定", tag);
}

}  // namespace tlvo
