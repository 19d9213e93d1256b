#pragma once

#include <memory>
#include <string>

#include "platform/ui/geometry.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"

namespace tlvo {

// Frame accessors (the frame in the superview's coordinates). Every setter keeps the other values.
ui::Point frameOrigin(const ui::View& view);
void setFrameOrigin(ui::View& view, ui::Point origin);
ui::Size frameSize(const ui::View& view);
void setFrameSize(ui::View& view, ui::Size size);
double frameX(const ui::View& view);
void setFrameX(ui::View& view, double x);
double frameY(const ui::View& view);
void setFrameY(ui::View& view, double y);
double frameRight(const ui::View& view);
void setFrameRight(ui::View& view, double right);  // x = right - width
double frameBottom(const ui::View& view);
void setFrameBottom(ui::View& view, double bottom);  // y = bottom - height
double frameWidth(const ui::View& view);
void setFrameWidth(ui::View& view, double width);
double frameHeight(const ui::View& view);
void setFrameHeight(ui::View& view, double height);

// Centring: x = (container width - width) x 0.5 and y likewise, each cut toward zero.
void addCenteredSubview(ui::View& container, const std::shared_ptr<ui::View>& subview);
void moveToCenterOfSuperview(ui::View& view);
void centerVerticallyInSuperview(ui::View& view);
void centerHorizontallyInSuperview(ui::View& view);

// The same accessors over the bounds.
ui::Point boundsOrigin(const ui::View& view);
void setBoundsOrigin(ui::View& view, ui::Point origin);
ui::Size boundsSize(const ui::View& view);
void setBoundsSize(ui::View& view, ui::Size size);
double boundsX(const ui::View& view);
void setBoundsX(ui::View& view, double x);
double boundsY(const ui::View& view);
void setBoundsY(ui::View& view, double y);
double boundsRight(const ui::View& view);
void setBoundsRight(ui::View& view, double right);
double boundsBottom(const ui::View& view);
void setBoundsBottom(ui::View& view, double bottom);
double boundsWidth(const ui::View& view);
void setBoundsWidth(ui::View& view, double width);
double boundsHeight(const ui::View& view);
void setBoundsHeight(ui::View& view, double height);

// Rounded corners; each also clips to the bounds.
void applyRoundedCorners(ui::View& view);      // radius 5
void applyRoundedCornersLess(ui::View& view);  // radius 3
void applyRoundedCornersFull(ui::View& view);  // half the frame width
// Half the frame width, with a 2-point border in the colour.
void applyRoundedCornersFullWithColor(ui::View& view, ui::Color color);

// The first top-level view of the nib registered under the name, as T (null when it is not one).
// Throws ui::ScreenNotFound for an unknown nib.
template <class T = ui::View>
std::shared_ptr<T> loadFramNib(const std::string& nibName) {
  return std::dynamic_pointer_cast<T>(ui::ScreenRegistry::shared().loadNib(nibName));
}

// With no rows: a centred light-grey label with the message as the table's background, and no
// separators. With rows: no background view, single-line separators.
void tableViewDisplayWitMsgIfNecessaryForRowCount(ui::TableView& table, const std::string& message,
                                                  long rowCount);

// Shows the placeholder, then the image of the address from the caches or the web (see
// net::ImageLoader: http and https only, cache files named by a hash of the whole address).
void downloadFromURLWithPlaceholder(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                                    const std::string& placeholder);

}  // namespace tlvo
