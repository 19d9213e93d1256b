/*
 * Runs the place search screen. Typing in the field geocodes its trimmed text and fills the table
 * with the candidates; picking a row makes it the current placemark and moves the map there; Done
 * posts that placemark and pops back. A pin sits at the centre of the map under the list. Once the
 * customer has typed, each move of the map reverse-geocodes the point under the pin's tip for the
 * field. Keyboard notifications move the Done button and stretch the table through the keyboard
 * state. setUpDefaultUI must run before initArguments, which points the map that it builds.
 */
#include "booking/tl_search_location_view_controller.h"

#include "location/coordinate_converter.h"
#include "location/tl_location_manager.h"
#include "navigation/booking_handover.h"
#include "platform/foundation/notification_center.h"
#include "platform/map/geometry.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/notifications.h"
#include "platform/ui/views.h"
#include "platform/ui/window.h"
#include "util/screen_layout.h"
#include "util/view_helpers.h"

namespace tlvo {

namespace {

constexpr double kFieldMargin = 10;
constexpr double kFieldHeight = 40;
constexpr double kFieldFontSize = 14;
constexpr double kIconWidth = 30;
constexpr double kIconHeight = 20;

// Takes a grey level from 0 to 255: grey(242) is white at 242/255, about 0.95.
ui::Color grey(double level) {
  return ui::Color::white(level / 255);
}

}  // namespace

// ---- TLSearchLocationCell

TLSearchLocationCell::TLSearchLocationCell()
    : ui::TableViewCell(ui::CellStyle::Subtitle, search_location::kCellIdentifier) {}

// Dequeues by the same identifier the constructor hands to the base cell, so a spare cell of this
// class is reused before a new one is allocated.
std::shared_ptr<TLSearchLocationCell> TLSearchLocationCell::cellWithTableView(ui::TableView& table) {
  if (auto cell = table.dequeueReusableCell<TLSearchLocationCell>(search_location::kCellIdentifier))
    return cell;
  return std::make_shared<TLSearchLocationCell>();
}

// The placemark is kept so the cell can hand it back. Both labels come from search_location's
// title and subtitle for it.
void TLSearchLocationCell::setPlacemark(const location::Placemark& placemark) {
  placemark_ = placemark;
  textLabel()->setText(search_location::rowTitle(placemark));
  detailTextLabel()->setText(search_location::rowSubtitle(placemark));
}

// ---- TLSearchLocationViewController

void TLSearchLocationViewController::viewDidLoad() {
  // The views must exist before initArguments sets the map's first region.
  setUpDefaultUI();
  initArguments();
}

void TLSearchLocationViewController::setUpDefaultUI() {
  using namespace search_location;
  setTitle(kTitle);
  auto root = view();
  // The screen lies under the navigation bar, which it shows: its own frames count from there.
  const double top = kTopBarHeight;
  // H is the height left below the bar. On a 375 × 667 view, H = 603 and the square map sits at y
  // = 64 + 603 − 50 − 375 = 242, so its bottom meets the Done button at y = 617. The table spans y
  // = 64 to 617 and, added later, covers the map's upper part.
  const double W = root->bounds().size.width, H = root->bounds().size.height - top;

  // Bottom to top: the map, the list over it, the field and the Done button over the list.
  mapView = layout::addView<map::MapView>(*root, "mapView", ui::Rect{0, top + H - kDoneHeight - W, W, W});
  mapView->setShowsUserLocation(true);
  mapView->setZoomEnabled(true);
  mapView->setScrollEnabled(true);
  mapView->setDelegate(self<map::MapViewDelegate>());
  centerImage = std::make_shared<ui::ImageView>(kPinImage);
  centerImage->setName("centerImage");
  // Centred in the W × W map. The lookup on map moves reads the pin's bottom tip, not this centre.
  centerImage->setFrame({(W - kPinWidth) / 2, (W - kPinHeight) / 2, kPinWidth, kPinHeight});
  mapView->addSubview(centerImage);

  tableView = layout::addView<ui::TableView>(*root, "tableView", ui::Rect{0, top, W, H - kDoneHeight});
  // The top inset keeps the first rows below the search field, which is added over the table (10
  // margin plus 40 height).
  tableView->setContentInset({kTableTopInset, 0, 0, 0});
  tableView->setBackgroundColor(grey(242));
  tableView->setSeparatorStyle(ui::SeparatorStyle::None);
  tableView->setDataSource(self<ui::TableViewDataSource>());
  tableView->setDelegate(self<ui::TableViewDelegate>());

  searchField = std::make_shared<ui::TextField>(
      ui::Rect{kFieldMargin, top + kFieldMargin, W - 2 * kFieldMargin, kFieldHeight});
  searchField->setName("searchField");
  searchField->setBorderWidth(1);
  searchField->setBorderColor(grey(134));
  searchField->setFont(ui::Font::system(kFieldFontSize));
  searchField->setBackgroundColor(ui::Color::white(1));
  auto icon = std::make_shared<ui::ImageView>("icon_search");
  icon->setFrame({0, 0, kIconWidth, kIconHeight});
  searchField->setLeftView(icon);
  searchField->setPlaceholder(kPlaceholder);
  searchField->setReturnKeyType(ui::ReturnKeyType::Search);
  searchField->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
  searchField->setDelegate(self<ui::TextFieldDelegate>());
  root->addSubview(searchField);

  btnDone = layout::addView<ui::Button>(*root, "btnDone", ui::Rect{0, top + H - kDoneHeight, W, kDoneHeight});
  btnDone->setBackgroundColor(ui::Color::rgb(33.0 / 255, 155.0 / 255, 1));
  btnDone->setTitle(kDoneTitle);
  btnDone->setTitleColor(ui::Color::white(1));
  btnDone->addTarget(
      weak_from_this(), [this](ui::Control&) { btnDoneOnClick(); }, ui::ControlEvent::TouchUpInside);

  auto& center = foundation::NotificationCenter::defaultCenter();
  center.addObserver(self<TLSearchLocationViewController>(), ui::kTextFieldTextDidChangeNotification, nullptr,
                     &TLSearchLocationViewController::onTextFieldTextDidChangeNotification);
  center.addObserver(self<TLSearchLocationViewController>(), ui::kKeyboardWillChangeFrameNotification,
                     nullptr, &TLSearchLocationViewController::onNotifiedKeyboardFrameWillChange);
}

void TLSearchLocationViewController::initArguments() {
  // Starts true. Picking a row clears it before editing ends.
  keyboard.needRevertOffset = true;
  location::Coordinate2D centre;
  // Without a known fix, the centre stays a default-constructed coordinate.
  if (const auto& manager = TLLocationManager::sharedManager()->locationManager()) {
    if (auto known = manager->location()) centre = known->coordinate();
  }
  const auto region = map::makeRegion(centre, search_location::kStartSpan, search_location::kStartSpan);
  // regionThatFits adjusts the span to the map's shape before the region is set, animated.
  mapView->setRegion(mapView->regionThatFits(region), true);
}

void TLSearchLocationViewController::viewWillAppear(bool) {
  // The bar is shown here and hidden again in viewWillDisappear, both animated. The layout counts
  // its frames from below the bar (kTopBarHeight).
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, true);
}

void TLSearchLocationViewController::viewWillDisappear(bool) {
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, true);
}

void TLSearchLocationViewController::onTextFieldTextDidChangeNotification(const foundation::Notification&) {
  // From now on, map moves look up the place under the pin, because looksUpMapMove reads this
  // flag. Nothing in this file clears it.
  isInPut = true;
  lookUpTypedText_.request();
}

void TLSearchLocationViewController::lookUpTypedText() {
  // When searchText yields no value, the list is emptied instead of being queried.
  const auto text = search_location::searchText(searchField->text());
  if (!text) {
    showPlaces({});
    return;
  }
  // A failure reports no placemarks. lookedUp decides what either answer does to the list.
  TLLocationManager::coordinateWithAddressOnSuccessOnFailure(
      *text,
      weakly([this](const std::vector<location::Placemark>& placemarks) { lookedUp(false, placemarks); }),
      weakly([this](const location::Error&) { lookedUp(true, {}); }));
}

void TLSearchLocationViewController::lookedUp(bool failed,
                                              const std::vector<location::Placemark>& placemarks) {
  // Replace shows the new candidates, Empty clears the list, and Keep leaves the rows of the
  // earlier lookup in place.
  switch (search_location::afterLookup(failed, placemarks)) {
    case search_location::ListChange::Replace:
      showPlaces(placemarks);
      return;
    case search_location::ListChange::Empty:
      showPlaces({});
      return;
    case search_location::ListChange::Keep:
      return;
  }
}

void TLSearchLocationViewController::showPlaces(std::vector<location::Placemark> places) {
  // Any call, even with no places, makes dataSource present, so from then on the row count comes
  // from the vector.
  dataSource = std::move(places);
  tableView->reloadData();
}

void TLSearchLocationViewController::setCurrentPlacemark(const location::Placemark& placemark) {
  currentPlacemark = placemark;
  // A placemark without a name leaves the field empty.
  searchField->setText(placemark.name.value_or(""));
  const double span = search_location::kChoiceSpan;
  // The search speaks WGS-84; the map shows GCJ-02, as the home map does.
  const auto centre = CoordinateConverter::wgs84ToGcj02(placemark.coordinate);
  mapView->setRegion(map::makeRegion(centre, span, span), true);
  mapView->setCenterCoordinate(centre, true);
}

void TLSearchLocationViewController::btnDoneOnClick() {
  // In this file, only a picked row sets currentPlacemark. Typed text or a map move alone never
  // reaches the home map.
  if (!currentPlacemark) return;
  // The placemark travels as a value under kLocationUpdatedInfoKey in the user info. It is posted
  // before the pop.
  foundation::NotificationCenter::defaultCenter().post(
      kNotificationSearchLocationUpdated, nullptr,
      foundation::Value{{kLocationUpdatedInfoKey, currentPlacemark->toValue()}});
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void TLSearchLocationViewController::onNotifiedKeyboardFrameWillChange(
    const foundation::Notification& notification) {
  if (auto window = view()->window()) window->setBackgroundColor(tableView->backgroundColor());
  const ui::Rect begin =
      ui::rectFromValue(foundation::valueAt(notification.userInfo, ui::kKeyboardFrameBeginUserInfoKey));
  const ui::Rect end =
      ui::rectFromValue(foundation::valueAt(notification.userInfo, ui::kKeyboardFrameEndUserInfoKey));
  // The change in the keyboard's top edge drives the move: rising from y = 667 to y = 409 gives
  // −258. keyboardWillChange turns that, with the keyboard state, into how far the button moves
  // and how much the table grows.
  const auto move = search_location::keyboardWillChange(keyboard, end.origin.y - begin.origin.y);
  // Both changes are relative, so each notification adds to the current frames instead of setting
  // them.
  setFrameY(*btnDone, frameY(*btnDone) + move.buttonDown);
  setFrameHeight(*tableView, frameHeight(*tableView) + move.tableGrowth);
}

void TLSearchLocationViewController::mapViewRegionWillChangeAnimated(map::MapView& map, bool) {
  if (!search_location::looksUpMapMove(isInPut)) return;
  // The pin's bottom centre in the map's own coordinates, since the pin is the map's subview. For
  // the 38 × 56 pin in a 375-wide map, x = 168.5 + 19 = 187.5 and y = 159.5 + 56 = 215.5.
  const ui::Point tip{frameX(*centerImage) + frameWidth(*centerImage) / 2, frameBottom(*centerImage)};
  const auto coordinate = map.convertPointToCoordinateFromView(tip, centerImage->superview().get());
  // The answer writes only to the field, never to currentPlacemark. mapMoveAnswer uses isMoveMap
  // and the outcome to decide whether the first name is shown.
  auto answer = weakly([this](bool failed, const std::vector<location::Placemark>& placemarks) {
    if (search_location::mapMoveAnswer(isMoveMap, failed, placemarks) == search_location::MapAnswer::ShowName)
      searchField->setText(placemarks.front().name.value_or(""));
  });
  // Both outcomes go through the same answer; a failure arrives as an empty list.
  TLLocationManager::coordinateWithLatitudeLongitudeOnSuccessOnFailure(
      coordinate.latitude, coordinate.longitude,
      [answer](const std::vector<location::Placemark>& placemarks) { answer(false, placemarks); },
      [answer](const location::Error&) { answer(true, std::vector<location::Placemark>()); });
}

void TLSearchLocationViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
  view()->endEditing(true);
}

int TLSearchLocationViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
  // Zero rows until the first lookup has answered.
  return dataSource ? static_cast<int>(dataSource->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> TLSearchLocationViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  auto cell = TLSearchLocationCell::cellWithTableView(table);
  // A row outside the list leaves the cell as it was dequeued.
  if (dataSource && static_cast<size_t>(path.row) < dataSource->size())
    cell->setPlacemark((*dataSource)[static_cast<size_t>(path.row)]);
  return cell;
}

void TLSearchLocationViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                      const ui::IndexPath& path) {
  table.deselectRowAtIndexPath(path, true);
  // An index outside the current list selects nothing.
  if (!dataSource || static_cast<size_t>(path.row) >= dataSource->size()) return;
  setCurrentPlacemark((*dataSource)[static_cast<size_t>(path.row)]);
  // Both flags are cleared before editing ends, so the keyboard handling and any map-move answer
  // that follow this choice see them off.
  keyboard.needRevertOffset = false;
  isMoveMap = false;
  view()->endEditing(true);
}

}  // namespace tlvo
