#include "booking/side_menu_cells.h"

#include "platform/ui/screen_registry.h"
#include "util/screen_layout.h"
#include "util/view_helpers.h"

namespace tlvo {

namespace {
constexpr double kMenuWidth = 240;
}

void TLMainSliderMenuCityCell::registerNib() {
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

TLMainSliderMenuCityCell::TLMainSliderMenuCityCell() : ui::TableViewCell(ui::CellStyle::Default, kIdentifier) {
  setFrame(ui::Rect(0, 0, kMenuWidth, rowHeight()));
  btnCity = layout::addView<ui::Button>(*contentView(), "btnCity", ui::Rect(20, 17, 120, 36));
  btnCity->addAction([this](ui::Control&) { btnCityOnClick(); }, ui::ControlEvent::TouchUpInside);
}

void TLMainSliderMenuCityCell::awakeFromNib() {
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
  if (auto delegate = delegate_.lock()) delegate->menuCityButtonOnClick(*this);
}

OrderMapVC_Call_0::OrderMapVC_Call_0() : ui::TableViewCell(ui::CellStyle::Default, "cell0") {
  setFrame(ui::Rect(0, 0, kMenuWidth, 100));
  imgBackground = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kMenuWidth, 100));
  imgBackground->setName("imgBackground");
  imgUser = std::make_shared<ui::ImageView>(ui::Rect(20, 20, 60, 60));
  imgUser->setName("imgUser");
  lblName = std::make_shared<ui::Label>(ui::Rect(95, 40, 130, 20));
  lblName->setName("lblName");
  for (const auto& v : {std::shared_ptr<ui::View>(imgBackground), std::shared_ptr<ui::View>(imgUser),
                        std::shared_ptr<ui::View>(lblName)})
    contentView()->addSubview(v);
  applyRoundedCornersFullWithColor(*imgUser, ui::Color::white(1));
}

OrderMapVC_Call_1::OrderMapVC_Call_1() : ui::TableViewCell(ui::CellStyle::Default, "cell1") {
  setFrame(ui::Rect(0, 0, kMenuWidth, 40));
  imgIcon = std::make_shared<ui::ImageView>(ui::Rect(20, 10, 20, 20));
  imgIcon->setName("imgIcon");
  lblColumn = std::make_shared<ui::Label>(ui::Rect(55, 10, 100, 20));
  lblColumn->setName("lblColumn");
  lblExplain = std::make_shared<ui::Label>(ui::Rect(155, 10, 80, 20));
  lblExplain->setName("lblExplain");
  for (const auto& v : {std::shared_ptr<ui::View>(imgIcon), std::shared_ptr<ui::View>(lblColumn),
                        std::shared_ptr<ui::View>(lblExplain)})
    contentView()->addSubview(v);
}

}  // namespace tlvo
