#pragma once

#include <memory>

#include "platform/ui/table_view.h"

namespace tlvo {

// A promotion row (nib "ActivityCell"): its image and its title.
class ActivityCell : public ui::TableViewCell {
 public:
  static constexpr const char* kNibName = "ActivityCell";

  ActivityCell();
  // Registers the nib with the screen registry.
  static void registerNib();

  // Outlets.
  std::shared_ptr<ui::ImageView> shareImage;
  std::shared_ptr<ui::Label> shareTitle;
};

}  // namespace tlvo
