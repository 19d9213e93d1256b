/*
 * The cargo order form. It lists the stops in a table and lets the customer add stops, open one in
 * the stop editor, remove middle stops and pick a tip. On OK it measures each leg with map
 * directions and then pushes the estimate screen. The stop rules come from order_info; this screen
 * holds allAddressArray, the order and a LegRun that each directions answer advances by one leg.
 * buildLayout must run before viewDidLoad wires the delegates, and viewWillAppear seeds the first
 * two stops once.
 */
#include "booking/order_info_vc.h"

#include "booking/edit_routes_info_vc.h"
#include "booking/estimate_cost_vc.h"
#include "model/order.h"
#include "model/walker_type.h"
#include "navigation/app_shell.h"
#include "navigation/storyboard_screen_ids.h"
#include "platform/foundation/preferences.h"
#include "platform/map/directions.h"
#include "platform/ui/alert.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/views.h"
#include "store/user_defaults_keys.h"
#include "util/screen_layout.h"
#include "util/view_helpers.h"

namespace tlvo {

using layout::addButton;
using layout::addField;
using layout::addImage;
using layout::addLabel;

// Each stop row holds a position icon, a short connector line under it, the address and the
// name-and-phone line.
OrderInfoVC_Call_0::OrderInfoVC_Call_0() : ui::TableViewCell(ui::CellStyle::Default, "cell0") {
  const double W = ui::screenBounds().width();
  auto content = contentView();
  imgPayType1 = layout::addImage(*content, "imgPayType1", ui::Rect(10, 10, 20, 20));
  imgLine = layout::addImage(*content, "imgLine", ui::Rect(19, 30, 2, 10));
  txtRoute = addLabel(*content, "txtRoute", ui::Rect(40, 2, W - 50, 20));
  txtNameAndPhone = addLabel(*content, "txtNameAndPhone", ui::Rect(40, 20, W - 50, 18));
}

OrderInfoVC::OrderInfoVC() = default;
OrderInfoVC::~OrderInfoVC() = default;

void OrderInfoVC::buildLayout() {
  const double W = ui::screenBounds().width(), H = ui::screenBounds().height();
  auto root = view();
  root->setBackgroundColor(ui::Color::white(1));
  // Every button action below is registered against this weak reference to the screen.
  std::weak_ptr<const void> target = weak_from_this();

  auto topBar = std::make_shared<ui::View>(ui::Rect(0, 0, W, kTopBarHeight));
  root->addSubview(topBar);
  auto backButton = addButton(*topBar, "back", ui::Rect(0, 20, 60, 44), "返回");
  backButton->setImage("back");
  backButton->addTarget(
      target, [this](ui::Control&) { back(); }, ui::ControlEvent::TouchUpInside);
  layout::addTitleLabel(*topBar, "title", ui::Rect(W / 2 - 60, 27, 120, 30), "填写订单");

  scrOrderInfo = layout::addView<ui::ScrollView>(*root, "scrOrderInfo",
                                                 ui::Rect(0, kTopBarHeight, W, H - kTopBarHeight));
  // The table and its background start two rows high, for the pick-up and the destination, and
  // otherInfoView sits just below them; growStopTable moves all three together.
  backgroundView =
      layout::addView<ui::View>(*scrOrderInfo, "backgroundView", ui::Rect(0, 10, W, 2 * kRowHeight));
  tableView = layout::addView<ui::TableView>(*scrOrderInfo, "tableView", ui::Rect(0, 10, W, 2 * kRowHeight));

  otherInfoView = layout::addView<ui::View>(*scrOrderInfo, "otherInfoView",
                                            ui::Rect(0, 10 + 2 * kRowHeight, W, kOtherInfoHeight));
  btnAddAddress = addButton(*otherInfoView, "btnAddAddress", ui::Rect(10, 10, W - 20, 36), "添加途经地");
  btnAddAddress->addTarget(
      target, [this](ui::Control&) { addMoreAddress(); }, ui::ControlEvent::TouchUpInside);
  addLabel(*otherInfoView, "lblTip", ui::Rect(10, 60, 60, 30), "小费");
  txtTip = layout::addView<ui::TextField>(*otherInfoView, "txtTip", ui::Rect(80, 60, W - 160, 30));
  txtTip->setPlaceholder("选择小费");
  btnSelectTip = addButton(*otherInfoView, "btnSelectTip", ui::Rect(W - 70, 60, 60, 30), "选择");
  btnSelectTip->addTarget(
      target, [this](ui::Control&) { showPickerView(); }, ui::ControlEvent::TouchUpInside);
  btnOK = addButton(*otherInfoView, "btnOK", ui::Rect(10, 120, W - 20, 44), "确定");
  btnOK->addTarget(
      target, [this](ui::Control&) { ok(); }, ui::ControlEvent::TouchUpInside);

  // The tip picker and its done button sit at the bottom of the root view, outside the scroll
  // view, and stay hidden until a tip is being chosen.
  btnHidePickerView =
      addButton(*root, "btnHidePickerView", ui::Rect(W - 70, H - kPickerHeight - 36, 60, 36), "完成");
  btnHidePickerView->addTarget(
      target, [this](ui::Control&) { hidePickerView(); }, ui::ControlEvent::TouchUpInside);
  selectTipPickerView = layout::addView<ui::PickerView>(*root, "selectTipPickerView",
                                                        ui::Rect(0, H - kPickerHeight, W, kPickerHeight));
}

void OrderInfoVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  buildLayout();
  // 1.
  isFirst = true;
  // isFirst makes viewWillAppear seed the stops only on the first appearance; later appearances
  // keep the current list.
  m_payType = TLPaymentModeBeforeTrip;
  selectCount = 0;
  scrOrderInfo->setDelegate(self<ui::ScrollViewDelegate>());
  // 2.
  order = walkerType ? order_info::newOrder(*walkerType, startCoordinate) : std::make_shared<Order>();
  // The order was just built from the car type, or is empty when there is none; the stop list and
  // the measuring run start empty.
  allAddressArray.clear();
  run_ = {};
  // 3.
  m_arraytip = order_info::tipRows();
  selectTipPickerView->setDelegate(self<ui::PickerViewDelegate>());
  selectTipPickerView->setDataSource(self<ui::PickerViewDataSource>());
  selectTipPickerView->reloadAllComponents();
  selectTipPickerView->setHidden(true);
  btnHidePickerView->setHidden(true);
  tableView->setDataSource(self<ui::TableViewDataSource>());
  tableView->setDelegate(self<ui::TableViewDelegate>());
  txtTip->setDelegate(self<ui::TextFieldDelegate>());
}

void OrderInfoVC::viewWillAppear(bool animated) {
  BaseVC::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
  // OK is re-enabled on every appearance and disappearance, so returning from the estimate screen
  // allows another measuring run.
  btnOK->setEnabled(true);
  if (isFirst) {
    auto& preferences = foundation::Preferences::standard();
    const auto stops = order_info::initialStops(startAddress, startCoordinate,
                                                preferences.boolForKey(UserDefaultsKeys::kIsLogin),
                                                preferences.stringForKey(UserDefaultsKeys::kName),
                                                preferences.stringForKey(UserDefaultsKeys::kPhoneNumber));
    for (const auto& stop : stops) {
      const auto at = order_info::coordinateOf(stop);
      addAddress(stop.address, at.latitude, at.longitude, stop.name, stop.phone);
    }
    // This is a copy of the pick-up as first made. On OK, movedPickUp compares against it to
    // decide whether the order's start follows an edited pick-up.
    pickUpAsMade_ = allAddressArray.front();
    isFirst = false;
  }
  tableView->reloadData();
}

void OrderInfoVC::viewWillDisappear(bool animated) {
  BaseVC::viewWillDisappear(animated);
  btnOK->setEnabled(true);
}

// Grows the stop table and its background by the same amount (a negative value shrinks them) and
// shifts the form below so the three stay flush.
void OrderInfoVC::growStopTable(double by) {
  setFrameHeight(*tableView, frameHeight(*tableView) + by);
  setFrameHeight(*backgroundView, frameHeight(*backgroundView) + by);
  setFrameY(*otherInfoView, frameY(*otherInfoView) + by);
}

void OrderInfoVC::addAddress(const std::string& address, double latitude, double longitude,
                             const std::string& name, const std::string& phone) {
  const bool full =
      order_info::addStop(allAddressArray, order_info::makeStop(address, {latitude, longitude}, name, phone));
  // The first two stops fit the initial two-row table. Only a third or later stop grows it by one
  // row and extends the scroll content to the form's bottom.
  if (allAddressArray.size() > 2) {
    growStopTable(kRowHeight);
    scrOrderInfo->setContentSize({frameWidth(*scrOrderInfo), frameBottom(*otherInfoView)});
    tableView->reloadData();
  }
  // At 11 stops the add button hides; deleting a stop shows it again.
  if (full) btnAddAddress->setHidden(true);
}

void OrderInfoVC::addMoreAddress() {
  addAddress("", 0, 0, "", "");
}

void OrderInfoVC::back() {
  if (auto nav = navigationController()) nav->popViewController(true);
}

void OrderInfoVC::showPickerView() {
  selectTipPickerView->setHidden(false);
  btnHidePickerView->setHidden(false);
}

void OrderInfoVC::hidePickerView() {
  selectTipPickerView->setHidden(true);
  btnHidePickerView->setHidden(true);
}

void OrderInfoVC::ok() {
  // Every stop needs an address, coordinates, a name and a phone before measuring starts;
  // otherwise an alert with no delegate appears and nothing changes.
  if (!order_info::stopsComplete(allAddressArray)) {
    std::make_shared<ui::AlertView>("", order_info::kIncompleteMessage,
                                    std::weak_ptr<ui::AlertViewDelegate>{}, "OK")
        ->show();
    return;
  }
  // The run is reset for the current stop count, then the order is prepared, then the first leg
  // (stop 0 to 1) is requested here; calculateHandle requests each later leg. Disabling OK stops a
  // second tap from starting a parallel run.
  run_.start(static_cast<int>(allAddressArray.size()));
  order_info::startRun(*order, order_info::tipOf(txtTip->text()),
                       order_info::movedPickUp(allAddressArray.front(), pickUpAsMade_));
  calculateDistance(order_info::coordinateOf(allAddressArray[0]),
                    order_info::coordinateOf(allAddressArray[1]));
  if (auto app = sharedAppShell()) app->showLoadingWithTitle(order_info::kMeasuringText);
  btnOK->setEnabled(false);
}

void OrderInfoVC::calculateDistance(location::Coordinate2D from, location::Coordinate2D to) {
  // The Directions object is held in directions_ until the next leg's request replaces it.
  directions_ = std::make_unique<map::Directions>(
      map::DirectionsRequest{map::MapItem::forCoordinate(from), map::MapItem::forCoordinate(to), true});
  directions_->calculateDirectionsWithCompletionHandler(
      weakly([this](const std::optional<map::DirectionsResponse>& response,
                    const std::optional<map::DirectionsError>& error) {
        // An error, a missing response or a response without routes ends the run, with "" as the
        // reason when there is no error object. Only the first route is used.
        if (error || !response || response->routes.empty()) {
          failRun(error ? error->failureReason : "");
          return;
        }
        const map::Route& route = response->routes.front();
        calculateHandle(route.distance, route.expectedTravelTime);
      }));
}

// The loading view is hidden and OK re-enabled so the customer can retry; run_ keeps its partial
// legs until the next OK restarts it.
void OrderInfoVC::failRun(const std::string& failureReason) {
  AppShell::showToastMessage(order_info::directionsErrorText(failureReason));
  if (auto app = sharedAppShell()) app->hideLoadingView();
  btnOK->setEnabled(true);
}

// Legs are measured strictly one after another: for 4 stops, 0 to 1, then 1 to 2, then 2 to 3,
// each started only when the previous answer arrives.
void OrderInfoVC::calculateHandle(double metres, double seconds) {
  run_.legMeasured(metres, seconds);
  if (auto leg = run_.nextLeg()) {
    calculateDistance(order_info::coordinateOf(allAddressArray[*leg]),
                      order_info::coordinateOf(allAddressArray[*leg + 1]));
    return;
  }
  finishRun();
}

void OrderInfoVC::finishRun() {
  // Without a car type the order gets no distance and no total.
  if (walkerType) order_info::finishRun(*order, *walkerType, run_.distance());
  using Ids = StoryboardScreenIds;
  auto screen = ui::ScreenRegistry::shared().instantiate(Ids::kEstimateCostViewController,
                                                         Ids::kEstimateCostViewControllerId);
  // The estimate screen receives the same order and car type pointers, its own copy of the stops,
  // the per-leg distance texts and the summed travel time in seconds.
  if (auto estimate = std::dynamic_pointer_cast<EstimateCostVC>(screen)) {
    estimate->order = order;
    estimate->walkerType = walkerType;
    estimate->allAddressArray = allAddressArray;
    estimate->allDistanceArray = run_.distanceTexts();
    estimate->expectedTravelTime = run_.expectedTravelTime();
  }
  // The app shell holds the same order object, so changes to it are seen through both.
  if (auto app = sharedAppShell()) app->order = order;
  if (auto nav = navigationController(); nav && screen) nav->pushViewController(screen, true);
}

int OrderInfoVC::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(allAddressArray.size());
}

std::shared_ptr<ui::TableViewCell> OrderInfoVC::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                               const ui::IndexPath& path) {
  // Cells are reused under "cell0" and created when none is free; a row outside the stop list gets
  // a blank cell.
  auto cell = table.dequeueReusableCell<OrderInfoVC_Call_0>("cell0");
  if (!cell) cell = std::make_shared<OrderInfoVC_Call_0>();
  const int last = static_cast<int>(allAddressArray.size()) - 1;
  if (path.row < 0 || path.row > last) return cell;
  const CargoStop& stop = allAddressArray[path.row];
  cell->txtRoute->setText(stop.address);
  cell->txtNameAndPhone->setText(order_info::nameAndPhone(stop));
  // The first row gets the start icon, the last row the end icon and the others the waypoint icon.
  // The connector is hidden on the last row because no stop follows it.
  cell->imgPayType1->setImageName(path.row == 0      ? "many_order_start_img"
                                  : path.row == last ? "many_order_end_img"
                                                     : "many_order_way_img");
  cell->imgLine->setHidden(path.row == last);
  return cell;
}

double OrderInfoVC::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return kRowHeight;
}

void OrderInfoVC::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  if (path.row < 0 || path.row >= static_cast<int>(allAddressArray.size())) return;
  // selectCount records which stop the editor was opened for; the editor receives this screen as
  // its parent and the stop's current coordinate.
  selectCount = path.row;
  using Ids = StoryboardScreenIds;
  auto screen = ui::ScreenRegistry::shared().instantiate(Ids::kMainIPhone, Ids::kEditRoutesInfoVC);
  if (auto editor = std::dynamic_pointer_cast<EditRoutesInfoVC>(screen)) {
    editor->setParentVC(self<OrderInfoVC>());
    editor->setSelectedCoord(order_info::coordinateOf(allAddressArray[path.row]));
  }
  if (auto nav = navigationController(); nav && screen) nav->pushViewController(screen, true);
  table.deselectRowAtIndexPath(path, true);
}

ui::CellEditingStyle OrderInfoVC::tableViewEditingStyleForRowAtIndexPath(ui::TableView&,
                                                                         const ui::IndexPath& path) {
  // The delete control appears only on stops between the pick-up and the destination.
  return order_info::canDelete(path.row, static_cast<int>(allAddressArray.size()))
             ? ui::CellEditingStyle::Delete
             : ui::CellEditingStyle::None;
}

bool OrderInfoVC::tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  return order_info::canDelete(path.row, static_cast<int>(allAddressArray.size()));
}

void OrderInfoVC::tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& table,
                                                               ui::CellEditingStyle style,
                                                               const ui::IndexPath& path) {
  if (style != ui::CellEditingStyle::Delete) return;
  const auto showsAdd = order_info::deleteStop(allAddressArray, path.row);
  // When deleteStop refuses (first or last row, or a row out of range), the table is left as it
  // is.
  if (!showsAdd) return;
  table.deleteRowsAtIndexPaths({path});
  growStopTable(-kRowHeight);
  // Back at two stops the content height equals the scroll view's own height, so the form stops
  // scrolling; otherwise the content ends at the form's bottom.
  scrOrderInfo->setContentSize({frameWidth(*scrOrderInfo), allAddressArray.size() == 2
                                                               ? frameHeight(*scrOrderInfo)
                                                               : frameBottom(*otherInfoView)});
  if (*showsAdd) btnAddAddress->setHidden(false);
}

int OrderInfoVC::pickerViewNumberOfRowsInComponent(ui::PickerView&, int) {
  return static_cast<int>(m_arraytip.size());
}

std::string OrderInfoVC::pickerViewTitleForRowForComponent(ui::PickerView&, int row, int) {
  // An out-of-range row gets an empty title, so selecting one clears the tip field.
  return row >= 0 && row < static_cast<int>(m_arraytip.size()) ? m_arraytip[row] : "";
}

void OrderInfoVC::pickerViewDidSelectRowInComponent(ui::PickerView& picker, int row, int component) {
  txtTip->setText(pickerViewTitleForRowForComponent(picker, row, component));
}

bool OrderInfoVC::textFieldShouldBeginEditing(ui::TextField& field) {
  // Only the picker fills the tip: a typed text (a negative, a letter) would reach the price.
  if (&field == txtTip.get()) {
    showPickerView();
    return false;
  }
  return true;
}

bool OrderInfoVC::textFieldShouldReturn(ui::TextField& field) {
  field.resignFirstResponder();
  return true;
}

void OrderInfoVC::textFieldDidEndEditing(ui::TextField&) {
  // Whenever a field ends editing, the tip text is reset from the picker's selected row in
  // component 0.
  txtTip->setText(pickerViewTitleForRowForComponent(*selectTipPickerView,
                                                    selectTipPickerView->selectedRowInComponent(0), 0));
}

}  // namespace tlvo
