#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/alert.h"

namespace tlvo {

// Shows an alert in one call.
class TLAlertView {
 public:
  // The alert with these buttons (the cancel one at index 0 when given) and the tag.
  static std::shared_ptr<ui::AlertView> showAlertWith(const std::string& title, const std::string& msg,
                                                      std::weak_ptr<ui::AlertViewDelegate> delegate,
                                                      const std::optional<std::string>& cancel,
                                                      const std::optional<std::string>& other, int tag);
  // The same with the buttons "取消" and "确定".
  static std::shared_ptr<ui::AlertView> showAlertWith(const std::string& title, const std::string& msg,
                                                      std::weak_ptr<ui::AlertViewDelegate> delegate, int tag);
};

}  // namespace tlvo
