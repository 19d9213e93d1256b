/*
 * Reads and rewrites single values of a view's frame or bounds, centres views in their container,
 * rounds corners, shows an empty-table message and starts image loads. Frame and bounds functions
 * share one template, instantiated with the view's getter and setter for each rectangle, so every
 * setter reads the current rectangle, changes one value and writes the whole rectangle back. The
 * centring functions position by the container's bounds, and those that need a superview do
 * nothing without one.
 */
#include "util/view_helpers.h"

#include <cmath>

#include "platform/net/image_loader.h"
#include "platform/ui/views.h"

namespace tlvo {

namespace {
// The accessors of one rectangle of a view (its frame or its bounds).
template <ui::Rect (ui::View::*Get)() const, void (ui::View::*Set)(const ui::Rect&)>
struct RectOf {
  // get and put are the only calls that touch the view; every other member is built on them.
  static ui::Rect get(const ui::View& v) { return (v.*Get)(); }
  static void put(ui::View& v, double x, double y, double w, double h) { (v.*Set)(ui::Rect(x, y, w, h)); }
  static ui::Point origin(const ui::View& v) { return get(v).origin; }
  static ui::Size size(const ui::View& v) { return get(v).size; }
  static void setOrigin(ui::View& v, ui::Point p) { put(v, p.x, p.y, get(v).width(), get(v).height()); }
  static void setSize(ui::View& v, ui::Size s) { put(v, get(v).minX(), get(v).minY(), s.width, s.height); }
  static void setX(ui::View& v, double x) { setOrigin(v, {x, get(v).minY()}); }
  static void setY(ui::View& v, double y) { setOrigin(v, {get(v).minX(), y}); }
  // The edge setters move the view, not resize it: width 100 and right 320 give x 220, width
  // unchanged.
  static void setRight(ui::View& v, double right) { setX(v, right - get(v).width()); }
  static void setBottom(ui::View& v, double bottom) { setY(v, bottom - get(v).height()); }
  static void setWidth(ui::View& v, double w) { setSize(v, {w, get(v).height()}); }
  static void setHeight(ui::View& v, double h) { setSize(v, {get(v).width(), h}); }
};
using Frame = RectOf<&ui::View::frame, &ui::View::setFrame>;
using Bounds = RectOf<&ui::View::bounds, &ui::View::setBounds>;

// Half the free space: 375 and 100 give 137; an inner wider than the outer gives a negative
// offset, e.g. 100 and 151 give −25.
double centred(double outer, double inner) {
  return std::trunc((outer - inner) * 0.5);
}
}  // namespace

ui::Point frameOrigin(const ui::View& v) {
  return Frame::origin(v);
}
void setFrameOrigin(ui::View& v, ui::Point p) {
  Frame::setOrigin(v, p);
}
ui::Size frameSize(const ui::View& v) {
  return Frame::size(v);
}
void setFrameSize(ui::View& v, ui::Size s) {
  Frame::setSize(v, s);
}
double frameX(const ui::View& v) {
  return Frame::get(v).minX();
}
void setFrameX(ui::View& v, double x) {
  Frame::setX(v, x);
}
double frameY(const ui::View& v) {
  return Frame::get(v).minY();
}
void setFrameY(ui::View& v, double y) {
  Frame::setY(v, y);
}
double frameRight(const ui::View& v) {
  return Frame::get(v).maxX();
}
void setFrameRight(ui::View& v, double right) {
  Frame::setRight(v, right);
}
double frameBottom(const ui::View& v) {
  return Frame::get(v).maxY();
}
void setFrameBottom(ui::View& v, double bottom) {
  Frame::setBottom(v, bottom);
}
double frameWidth(const ui::View& v) {
  return Frame::get(v).width();
}
void setFrameWidth(ui::View& v, double w) {
  Frame::setWidth(v, w);
}
double frameHeight(const ui::View& v) {
  return Frame::get(v).height();
}
void setFrameHeight(ui::View& v, double h) {
  Frame::setHeight(v, h);
}

void addCenteredSubview(ui::View& container, const std::shared_ptr<ui::View>& subview) {
  // The origin is set before the subview is added, from the container's bounds size, so it lands
  // centred at its current size; a later resize of either view does not re-centre it here.
  Frame::setOrigin(*subview, {centred(container.bounds().width(), subview->frame().width()),
                              centred(container.bounds().height(), subview->frame().height())});
  container.addSubview(subview);
}

void moveToCenterOfSuperview(ui::View& v) {
  // Without a superview there is nothing to centre in, so the view is left where it is.
  if (auto sup = v.superview()) {
    Frame::setOrigin(v, {centred(sup->bounds().width(), v.frame().width()),
                         centred(sup->bounds().height(), v.frame().height())});
  }
}

void centerVerticallyInSuperview(ui::View& v) {
  if (auto sup = v.superview()) Frame::setY(v, centred(sup->bounds().height(), v.frame().height()));
}

void centerHorizontallyInSuperview(ui::View& v) {
  if (auto sup = v.superview()) Frame::setX(v, centred(sup->bounds().width(), v.frame().width()));
}

ui::Point boundsOrigin(const ui::View& v) {
  return Bounds::origin(v);
}
void setBoundsOrigin(ui::View& v, ui::Point p) {
  Bounds::setOrigin(v, p);
}
ui::Size boundsSize(const ui::View& v) {
  return Bounds::size(v);
}
void setBoundsSize(ui::View& v, ui::Size s) {
  Bounds::setSize(v, s);
}
double boundsX(const ui::View& v) {
  return Bounds::get(v).minX();
}
void setBoundsX(ui::View& v, double x) {
  Bounds::setX(v, x);
}
double boundsY(const ui::View& v) {
  return Bounds::get(v).minY();
}
void setBoundsY(ui::View& v, double y) {
  Bounds::setY(v, y);
}
double boundsRight(const ui::View& v) {
  return Bounds::get(v).maxX();
}
void setBoundsRight(ui::View& v, double right) {
  Bounds::setRight(v, right);
}
double boundsBottom(const ui::View& v) {
  return Bounds::get(v).maxY();
}
void setBoundsBottom(ui::View& v, double bottom) {
  Bounds::setBottom(v, bottom);
}
double boundsWidth(const ui::View& v) {
  return Bounds::get(v).width();
}
void setBoundsWidth(ui::View& v, double w) {
  Bounds::setWidth(v, w);
}
double boundsHeight(const ui::View& v) {
  return Bounds::get(v).height();
}
void setBoundsHeight(ui::View& v, double h) {
  Bounds::setHeight(v, h);
}

namespace {
void roundCorners(ui::View& v, double radius) {
  v.setCornerRadius(radius);
  v.setClipsToBounds(true);
}
}  // namespace

void applyRoundedCorners(ui::View& v) {
  roundCorners(v, 5);
}
void applyRoundedCornersLess(ui::View& v) {
  roundCorners(v, 3);
}
void applyRoundedCornersFull(ui::View& v) {
  // Half the frame width: a 40-wide view gets radius 20, a full circle only when it is also 40
  // tall.
  roundCorners(v, v.frame().width() / 2);
}
void applyRoundedCornersFullWithColor(ui::View& v, ui::Color color) {
  roundCorners(v, v.frame().width() / 2);
  v.setBorderWidth(2);
  v.setBorderColor(color);
}

void tableViewDisplayWitMsgIfNecessaryForRowCount(ui::TableView& table, const std::string& message,
                                                  long rowCount) {
  // Only exactly zero rows shows the message; any other count, negative included, takes the else
  // branch.
  if (rowCount == 0) {
    // The label covers the table's bounds as they are now, at origin 0,0, so it fills the visible
    // table at the time of this call.
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, table.bounds().width(), table.bounds().height()));
    label->setText(message);
    label->setFont(ui::Font::system(17));
    label->setTextColor(ui::Color::lightGray());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setNumberOfLines(0);
    table.setBackgroundView(label);
    table.setSeparatorStyle(ui::SeparatorStyle::None);
  } else {
    // Removing the background view clears a message left by an earlier empty call, so it does not
    // stay behind the rows.
    table.setBackgroundView(nullptr);
    table.setSeparatorStyle(ui::SeparatorStyle::SingleLine);
  }
}

void downloadFromURLWithPlaceholder(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                                    const std::string& placeholder) {
  // All fetching and caching is done by the shared image loader; this only forwards the view,
  // address and placeholder.
  net::ImageLoader::shared().setImage(view, url, placeholder);
}

}  // namespace tlvo
