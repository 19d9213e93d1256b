/*
 * Builds the car-type tab, a full-screen table with one row per car type and its tariffs, together
 * with the cell classes for those rows and a small city screen. viewDidLoad creates the table,
 * registers its three cell identifiers and calls getWalkerType. When the server answers,
 * getWalkerType replaces walkerTyperArray and reloads the table. Each row's cell kind, texts and
 * height come from the car_type_list helpers, and choosing a row presents the map screen carrying
 * that row's type. A login-expired failure raises a tagged alert, and the first button of that
 * alert sends the customer to login.
 */
#include "booking/order_vc.h"

#include "booking/order_map_vc.h"
#include "booking/order_vc_core.h"
#include "model/walker_type.h"
#include "navigation/app_shell.h"
#include "navigation/order_status_switch_manager.h"
#include "navigation/storyboard_screen_ids.h"
#include "platform/foundation/preferences.h"
#include "platform/ui/application.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/tab_bar_controller.h"
#include "server/afn_helper.h"
#include "server/app_server_paths.h"
#include "server/app_texts.h"
#include "server/response_model.h"
#include "store/user_defaults_keys.h"
#include "util/screen_layout.h"
#include "util/view_helpers.h"

namespace tlvo {

namespace {
namespace list = car_type_list;

// The tariff rows' labels are in the small system font.
std::shared_ptr<ui::Label> addTariffLabel(ui::View& content, const char* name, const ui::Rect& frame) {
  auto label = layout::addLabel(content, name, frame);
  label->setFont(ui::Font::system(13));
  return label;
}

}  // namespace

OrderVCTariffCell::OrderVCTariffCell(const std::string& identifier)
    : ui::TableViewCell(ui::CellStyle::Default, identifier) {
  // The car image fills the left 60×50 area, and every label starts at x 80 to its right: the name
  // at y 5, then the price line at y 25.
  imgCar = layout::addImage(*contentView(), "imgCar", {10, 10, 60, 50});
  lblName = addTariffLabel(*contentView(), "lblName", {80, 5, 100, 20});
  lblStartPrice = addTariffLabel(*contentView(), "lblStartPrice", {80, 25, 40, 20});
  lblStartPriceMiles = addTariffLabel(*contentView(), "lblStartPriceMiles", {120, 25, 80, 20});
  lblEveryKilometerPrice = addTariffLabel(*contentView(), "lblEveryKilometerPrice", {200, 25, 110, 20});
}

OrderVC_Call_0::OrderVC_Call_0() : OrderVCTariffCell("cell0") {
  // This extra line spans y 45 to 65, which fits in the 70 points that rowHeight gives row 0.
  lblInfo = addTariffLabel(*contentView(), "lblInfo", {80, 45, 230, 20});
}

OrderVC_Call_1::OrderVC_Call_1(const std::string& identifier) : OrderVCTariffCell(identifier) {
  // The loading terms sit at y 55 to 75, inside the 85 points given to every row after the first.
  lblFreeTime = addTariffLabel(*contentView(), "lblFreeTime", {80, 55, 100, 20});
  lblChargePrice = addTariffLabel(*contentView(), "lblChargePrice", {200, 55, 110, 20});
}

void OrderVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  auto item = tabBarItem();
  item->setImage("tab_xiadan_normal");
  item->setSelectedImage("tab_xiadan_pressed");
  // The tint is set only when the screen sits in a tab bar controller.
  if (auto tabs = tabBarController())
    tabs->tabBar()->setSelectedImageTintColor(ui::Color::rgb(1, 120 / 255.0, 0, 1));
  const ui::Rect bounds = ui::screenBounds();
  // The table is sized from the screen bounds, not from the view's own bounds.
  tblCar = layout::addView<ui::TableView>(*view(), "tblCar", ui::Rect(0, 0, bounds.width(), bounds.height()));
  // These identifiers are the three that cellIdentifier can return. "cell1" and "cell2" use the
  // same class but keep separate reuse queues.
  tblCar->registerCell("cell0", [] { return std::make_shared<OrderVC_Call_0>(); });
  tblCar->registerCell("cell1", [] { return std::make_shared<OrderVC_Call_1>("cell1"); });
  tblCar->registerCell("cell2", [] { return std::make_shared<OrderVC_Call_1>("cell2"); });
  tblCar->setDataSource(self<ui::TableViewDataSource>());
  tblCar->setDelegate(self<ui::TableViewDelegate>());
  getWalkerType();
}

void OrderVC::getWalkerType() {
  getWalkerTypesWithSuccessBlockAndErrorBlock(
      weakly([this](const std::vector<std::shared_ptr<WalkerType>>& types) {
        walkerTyperArray = types;
        tblCar->reloadData();
      }),
      nullptr);
}

void OrderVC::getWalkerTypesWithSuccessBlockAndErrorBlock(TypesBlock success, ErrorBlock failure) {
  // When offline, only the offline alert shows, and neither block is called.
  if (!AppShell::connected()) {
    std::make_shared<ui::AlertView>(AppTexts::kOfflineTitle, AppTexts::kOffline,
                                    self<ui::AlertViewDelegate>(), "OK")
        ->show();
    return;
  }
  auto& preferences = foundation::Preferences::standard();
  // The failure's alert only while this screen lives; the caller's blocks in any case.
  auto alertFailure = weakly([this](const ErrorText& text) {
    if (ServerErrorCode::isLoginExpired(text)) {
      auto alert = std::make_shared<ui::AlertView>("", LoginExpiredAlert::kMessage,
                                                   self<ui::AlertViewDelegate>(), ui::localizedString("OK"));
      alert->setTag(LoginExpiredAlert::kTag);
      alert->show();
    } else {
      std::make_shared<ui::AlertView>("", list::kCannotListText, std::weak_ptr<ui::AlertViewDelegate>(), "OK")
          ->show();
    }
  });
  // A POST that carries the stored user id and token. The reply is mapped from its walker_types
  // node into WalkerType records.
  AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(
      AppServerPath::kWalkerTypes,
      list::walkerTypesParams(preferences.objectForKey(UserDefaultsKeys::kUserId),
                              preferences.objectForKey(UserDefaultsKeys::kUserToken)),
      [alertFailure, success, failure](const foundation::Value& reply,
                                       const std::optional<RequestError>& error) {
        // On a transport error the callback returns here: the loading view stays, no alert shows
        // and neither block runs.
        if (error) return;
        if (auto app = sharedAppShell()) app->hideLoadingView();
        ResponseModel::
            initWithAttributesAndObjClsArrayAndObjectNamesAndRequestSuccessBlockAndRequestErrorBlock(
                reply, {RecordClass::of<WalkerType>()}, {list::kWalkerTypesNode},
                [&](const std::vector<MappedNode>& nodes) {
                  // A reply without the node still calls success with an empty list, so the table
                  // is emptied.
                  if (success)
                    success(nodes.empty() ? std::vector<std::shared_ptr<WalkerType>>{}
                                          : nodes.front().records<WalkerType>());
                },
                [&](const ErrorText& text) {
                  // The alert comes first, and only while the screen lives. The caller's failure
                  // block runs after it, if one was given.
                  alertFailure(text);
                  if (failure) failure(text);
                });
      });
}

int OrderVC::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(walkerTyperArray.size());
}

std::shared_ptr<ui::TableViewCell> OrderVC::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                           const ui::IndexPath& path) {
  // The index is checked by at(); the row count comes from this same vector.
  const auto& type = *walkerTyperArray.at(static_cast<size_t>(path.row));
  const std::string identifier = list::cellIdentifier(type);
  const auto texts = list::rowTexts(type);
  const std::string icon = foundation::textOf(type.icon);
  auto fill = [&](OrderVCTariffCell& cell) {
    // Only an icon that is a non-empty string is downloaded, and no placeholder image is used.
    if (type.icon.is_string() && !icon.empty()) downloadFromURLWithPlaceholder(cell.imgCar, icon, "");
    cell.lblName->setText(texts.name);
    cell.lblStartPrice->setText(texts.startPrice);
    cell.lblStartPriceMiles->setText(texts.startPriceMiles);
    cell.lblEveryKilometerPrice->setText(texts.perKilometer);
  };
  // Delivery rows get the info text; every other type gets the free-loading and charge texts.
  if (identifier == "cell0") {
    auto cell = table.dequeueReusableCell<OrderVC_Call_0>(identifier);
    fill(*cell);
    cell->lblInfo->setText(texts.info);
    return cell;
  }
  auto cell = table.dequeueReusableCell<OrderVC_Call_1>(identifier);
  fill(*cell);
  cell->lblFreeTime->setText(texts.freeTime);
  cell->lblChargePrice->setText(texts.chargePrice);
  return cell;
}

double OrderVC::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  // The height depends on the row's position, not its type: row 0 is 70, every other row is 85.
  return list::rowHeight(path.row);
}

void OrderVC::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  auto map = ui::ScreenRegistry::shared().instantiate(StoryboardScreenIds::kOrderMapStoryboard,
                                                      StoryboardScreenIds::kOrderMapVC);
  // If the instantiated screen is not an OrderMapVC, it is still presented, but without a type.
  if (auto home = std::dynamic_pointer_cast<OrderMapVC>(map))
    home->walkerType = walkerTyperArray.at(static_cast<size_t>(path.row));
  presentViewController(map, true);
}

void OrderVC::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
  // Only the first button of the login-expired alert leads to login; every other alert and button
  // is ignored.
  if (alert.tag() == LoginExpiredAlert::kTag && buttonIndex == 0)
    OrderStatusSwitchManager::jumpToLoginWithVC(shared_from_this());
}

void SelectCityVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  lblCurrentCity = layout::addLabel(*view(), "lblCurrentCity", ui::Rect(20, 80, 280, 30));
}

void SelectCityVC::back() {
  dismissViewController(true);
}

void SelectCityVC::selectCurrentCity() {
  dismissViewController(true);
}

}  // namespace tlvo
