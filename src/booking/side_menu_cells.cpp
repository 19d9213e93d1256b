/*
 * Builds the side menu's cells in code. The city cell comes from the table's reuse queue, or else
 * from the nib factory that registerNib stores under the same identifier. The two prototype rows,
 * "cell0" and "cell1", are plain constructors. Each constructor sets a frame of the menu's width
 * and adds its named subviews to the content view. The city cell styles its button in awakeFromNib
 * and passes button taps to its delegate.
 */
#include "booking/side_menu_cells.h"

#include "platform/ui/screen_registry.h"
#include "util/screen_layout.h"
#include "util/view_helpers.h"

namespace tlvo {

namespace {
// All three cells share this width. The city cell's height comes from rowHeight() (70), while the
// two prototype rows are fixed at 100 and 40.
constexpr double kMenuWidth = 240;
}

void TLMainSliderMenuCityCell::registerNib() {
  // The factory calls awakeFromNib itself, so a cell made this way has a round button. A cell
  // built with the bare constructor keeps a square button until awakeFromNib is called.
  ui::ScreenRegistry::shared().registerNib(kIdentifier, [] {
    auto cell = std::make_shared<TLMainSliderMenuCityCell>();
    cell->awakeFromNib();
    return cell;
  });
}

std::shared_ptr<TLMainSliderMenuCityCell> TLMainSliderMenuCityCell::cellWithTableView(ui::TableView& table) {
  if (auto reused = table.dequeueReusableCell<TLMainSliderMenuCityCell>(kIdentifier)) return reused;
  return loadFramNib<TLMainSliderMenuCityCell>(kIdentifier);
}

TLMainSliderMenuCityCell::TLMainSliderMenuCityCell()
    : ui::TableViewCell(ui::CellStyle::Default, kIdentifier) {
  setFrame(ui::Rect(0, 0, kMenuWidth, rowHeight()));
  btnCity = layout::addView<ui::Button>(*contentView(), "btnCity", ui::Rect(20, 17, 120, 36));
  // Taps reach the delegate only through btnCityOnClick.
  btnCity->addAction([this](ui::Control&) { btnCityOnClick(); }, ui::ControlEvent::TouchUpInside);
}

void TLMainSliderMenuCityCell::awakeFromNib() {
  // The radius is half the frame height, which gives a pill shape: with the 36-point height set in
  // the constructor, the radius is 18.
  btnCity->setCornerRadius(frameHeight(*btnCity) / 2);
  btnCity->setBorderColor(ui::Color::white(1));
  btnCity->setBorderWidth(1);
  btnCity->setClipsToBounds(true);
}

void TLMainSliderMenuCityCell::setCityName(std::string name) {
  cityName_ = std::move(name);
  btnCity->setTitle(cityName_);
}

void TLMainSliderMenuCityCell::btnCityOnClick() {
  // The delegate is held weakly, so once it is gone a tap does nothing.
  if (auto delegate = delegate_.lock()) delegate->menuCityButtonOnClick(*this);
}

OrderMapVC_Call_0::OrderMapVC_Call_0() : ui::TableViewCell(ui::CellStyle::Default, "cell0") {
  setFrame(ui::Rect(0, 0, kMenuWidth, 100));
  imgBackground = layout::addImage(*contentView(), "imgBackground", {0, 0, kMenuWidth, 100});
  imgUser = layout::addImage(*contentView(), "imgUser", {20, 20, 60, 60});
  lblName = layout::addLabel(*contentView(), "lblName", {95, 40, 130, 20});
  applyRoundedCornersFullWithColor(*imgUser, ui::Color::white(1));
}

OrderMapVC_Call_1::OrderMapVC_Call_1() : ui::TableViewCell(ui::CellStyle::Default, "cell1") {
  setFrame(ui::Rect(0, 0, kMenuWidth, 40));
  imgIcon = layout::addImage(*contentView(), "imgIcon", {20, 10, 20, 20});
  lblColumn = layout::addLabel(*contentView(), "lblColumn", {55, 10, 100, 20});
  lblExplain = layout::addLabel(*contentView(), "lblExplain", {155, 10, 80, 20});
}

}  // namespace tlvo
