#include "util/view_helpers.h"

#include <cmath>

#include "platform/net/image_loader.h"
#include "platform/ui/views.h"

namespace tlvo {

namespace {
ui::Rect withOrigin(ui::Rect r, double x, double y) { return {x, y, r.width(), r.height()}; }
ui::Rect withSize(ui::Rect r, double w, double h) { return {r.minX(), r.minY(), w, h}; }
double centred(double outer, double inner) { return std::trunc((outer - inner) * 0.5); }
}  // namespace

ui::Point frameOrigin(const ui::View& v) { return v.frame().origin; }
void setFrameOrigin(ui::View& v, ui::Point p) { v.setFrame(withOrigin(v.frame(), p.x, p.y)); }
ui::Size frameSize(const ui::View& v) { return v.frame().size; }
void setFrameSize(ui::View& v, ui::Size s) { v.setFrame(withSize(v.frame(), s.width, s.height)); }
double frameX(const ui::View& v) { return v.frame().minX(); }
void setFrameX(ui::View& v, double x) { v.setFrame(withOrigin(v.frame(), x, v.frame().minY())); }
double frameY(const ui::View& v) { return v.frame().minY(); }
void setFrameY(ui::View& v, double y) { v.setFrame(withOrigin(v.frame(), v.frame().minX(), y)); }
double frameRight(const ui::View& v) { return v.frame().maxX(); }
void setFrameRight(ui::View& v, double right) { setFrameX(v, right - v.frame().width()); }
double frameBottom(const ui::View& v) { return v.frame().maxY(); }
void setFrameBottom(ui::View& v, double bottom) { setFrameY(v, bottom - v.frame().height()); }
double frameWidth(const ui::View& v) { return v.frame().width(); }
void setFrameWidth(ui::View& v, double w) { v.setFrame(withSize(v.frame(), w, v.frame().height())); }
double frameHeight(const ui::View& v) { return v.frame().height(); }
void setFrameHeight(ui::View& v, double h) { v.setFrame(withSize(v.frame(), v.frame().width(), h)); }

void addCenteredSubview(ui::View& container, const std::shared_ptr<ui::View>& subview) {
  setFrameOrigin(*subview, {centred(container.bounds().width(), subview->frame().width()),
                            centred(container.bounds().height(), subview->frame().height())});
  container.addSubview(subview);
}

void moveToCenterOfSuperview(ui::View& v) {
  if (auto sup = v.superview()) {
    setFrameOrigin(v, {centred(sup->bounds().width(), v.frame().width()),
                       centred(sup->bounds().height(), v.frame().height())});
  }
}

void centerVerticallyInSuperview(ui::View& v) {
  if (auto sup = v.superview()) setFrameY(v, centred(sup->bounds().height(), v.frame().height()));
}

void centerHorizontallyInSuperview(ui::View& v) {
  if (auto sup = v.superview()) setFrameX(v, centred(sup->bounds().width(), v.frame().width()));
}

ui::Point boundsOrigin(const ui::View& v) { return v.bounds().origin; }
void setBoundsOrigin(ui::View& v, ui::Point p) { v.setBounds(withOrigin(v.bounds(), p.x, p.y)); }
ui::Size boundsSize(const ui::View& v) { return v.bounds().size; }
void setBoundsSize(ui::View& v, ui::Size s) { v.setBounds(withSize(v.bounds(), s.width, s.height)); }
double boundsX(const ui::View& v) { return v.bounds().minX(); }
void setBoundsX(ui::View& v, double x) { v.setBounds(withOrigin(v.bounds(), x, v.bounds().minY())); }
double boundsY(const ui::View& v) { return v.bounds().minY(); }
void setBoundsY(ui::View& v, double y) { v.setBounds(withOrigin(v.bounds(), v.bounds().minX(), y)); }
double boundsRight(const ui::View& v) { return v.bounds().maxX(); }
void setBoundsRight(ui::View& v, double right) { setBoundsX(v, right - v.bounds().width()); }
double boundsBottom(const ui::View& v) { return v.bounds().maxY(); }
void setBoundsBottom(ui::View& v, double bottom) { setBoundsY(v, bottom - v.bounds().height()); }
double boundsWidth(const ui::View& v) { return v.bounds().width(); }
void setBoundsWidth(ui::View& v, double w) { v.setBounds(withSize(v.bounds(), w, v.bounds().height())); }
double boundsHeight(const ui::View& v) { return v.bounds().height(); }
void setBoundsHeight(ui::View& v, double h) { v.setBounds(withSize(v.bounds(), v.bounds().width(), h)); }

namespace {
void round(ui::View& v, double radius) {
  v.setCornerRadius(radius);
  v.setClipsToBounds(true);
}
}  // namespace

void applyRoundedCorners(ui::View& v) { round(v, 5); }
void applyRoundedCornersLess(ui::View& v) { round(v, 3); }
void applyRoundedCornersFull(ui::View& v) { round(v, v.frame().width() / 2); }
void applyRoundedCornersFullWithColor(ui::View& v, ui::Color color) {
  round(v, v.frame().width() / 2);
  v.setBorderWidth(2);
  v.setBorderColor(color);
}

void tableViewDisplayWitMsgIfNecessaryForRowCount(ui::TableView& table, const std::string& message,
                                                  long rowCount) {
  if (rowCount == 0) {
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, table.bounds().width(), table.bounds().height()));
    label->setText(message);
    label->setFont(ui::Font::system(17));
    label->setTextColor(ui::Color::lightGray());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setNumberOfLines(0);
    table.setBackgroundView(label);
    table.setSeparatorStyle(ui::SeparatorStyle::None);
  } else {
    table.setBackgroundView(nullptr);
    table.setSeparatorStyle(ui::SeparatorStyle::SingleLine);
  }
}

void downloadFromURLWithPlaceholder(const std::shared_ptr<ui::ImageView>& view, const std::string& url,
                                    const std::string& placeholder) {
  net::ImageLoader::shared().setImage(view, url, placeholder);
}

}  // namespace tlvo
