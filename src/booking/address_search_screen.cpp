/*
 * Lays out a search bar over a results list, geocodes the typed text, and keeps the results in two
 * parallel lists (addresses and coordinate texts) that the table reads by row. buildSearchLayout
 * must run before any search, since it creates the field, the table and the geocoder that the
 * other methods use. Each search empties the lists and reloads the table before the geocoder
 * answers; an answer that carries an error, or comes after the screen has left its window, is
 * dropped. Subclasses supply ok() and may hook willSearch() and emptyListMessage().
 */
#include "booking/address_search_screen.h"

#include "booking/choose_route_core.h"
#include "platform/foundation/preferences.h"
#include "platform/location/geocoder.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "server/app_texts.h"
#include "store/user_defaults_keys.h"
#include "util/screen_layout.h"
#include "util/view_helpers.h"

namespace tlvo {

namespace {

// In metres: the manager reports again only after a move of this distance.
constexpr double kLocationDistanceFilter = 200;
constexpr double kButtonWidth = 50;
constexpr double kFontSize = 14;

}  // namespace

void AddressSearchScreen::buildSearchLayout(const ui::Rect& tableFrame) {
  auto root = view();
  const double width = root->bounds().size.width;
  root->setBackgroundColor(ui::Color::white(1));

  auto backButton = layout::addView<ui::Button>(*root, "back", ui::Rect{0, 20, kButtonWidth, 44});
  backButton->setImage("back");
  backButton->setTitle("返回");

  // The field fills the bar between the two buttons: it starts after the back button and is the
  // width less both buttons.
  txtStartBoutes = std::make_shared<ui::TextField>(ui::Rect{kButtonWidth, 27, width - 2 * kButtonWidth, 30});
  txtStartBoutes->setName("txtStartBoutes");
  txtStartBoutes->setPlaceholder("请输入地址");
  txtStartBoutes->setReturnKeyType(ui::ReturnKeyType::Search);
  root->addSubview(txtStartBoutes);

  auto okButton =
      layout::addView<ui::Button>(*root, "ok", ui::Rect{width - kButtonWidth, 20, kButtonWidth, 44});
  okButton->setTitle("确定");

  tblBoutes = std::make_shared<ui::TableView>(tableFrame);
  tblBoutes->setName("tblBoutes");
  tblBoutes->setTableFooterView(std::make_shared<ui::View>());
  root->addSubview(tblBoutes);

  // Both buttons are registered with a weak reference to this screen as their target.
  std::weak_ptr<const void> target = weak_from_this();
  backButton->addTarget(
      target, [this](ui::Control&) { back(); }, ui::ControlEvent::TouchUpInside);
  okButton->addTarget(
      target, [this](ui::Control&) { ok(); }, ui::ControlEvent::TouchUpInside);
  tblBoutes->setDataSource(self<ui::TableViewDataSource>());
  tblBoutes->setDelegate(self<ui::TableViewDelegate>());
  txtStartBoutes->setDelegate(self<ui::TextFieldDelegate>());
  // Each layout makes a new geocoder and starts both lists empty.
  geocoder = std::make_unique<location::Geocoder>();
  addressArray.clear();
  coordArray.clear();
}

void AddressSearchScreen::back() {
  dismissViewController(true);
}

bool AddressSearchScreen::isOnScreen() {
  return isViewLoaded() && view()->window() != nullptr;
}

void AddressSearchScreen::startLocationManager(std::weak_ptr<ui::AlertViewDelegate> alertDelegate) {
  if (location::LocationManager::locationServicesEnabled()) {
    locationManager = location::LocationManager::create();
    locationManager->setDelegate(self<location::LocationManagerDelegate>());
    locationManager->setDistanceFilter(kLocationDistanceFilter);
    locationManager->setDesiredAccuracy(location::kLocationAccuracyBest);
  } else {
    std::make_shared<ui::AlertView>("", AppTexts::kLocationOff, std::move(alertDelegate),
                                    ui::localizedString("OK"))
        ->show();
  }
  // Reset before the check, so a start that makes no manager leaves (0,0).
  cityCenterCoord = {};
  // With no manager the method returns here; a manager kept from an earlier call is started even
  // when location services are now off.
  if (!locationManager) return;
  locationManager->startUpdatingLocation();
  // The last known location, when the manager already has one; otherwise the point stays (0,0).
  if (auto known = locationManager->location()) cityCenterCoord = known->coordinate();
}

void AddressSearchScreen::searchAddress() {
  searchAddress(txtStartBoutes->text());
}

void AddressSearchScreen::searchAddress(const std::string& text) {
  beginSearch();
  geocode(text);
}

// The subclass hook runs first, then both lists empty and the table redraws with no rows.
void AddressSearchScreen::beginSearch() {
  willSearch();
  addressArray.clear();
  coordArray.clear();
  reloadRows();
}

void AddressSearchScreen::geocode(const std::string& text) {
  geocoder->geocodeAddressString(
      text, weakly([this](const std::vector<location::Placemark>& placemarks,
                          const std::optional<location::Error>& error) {
        if (error || !isOnScreen()) return;
        const auto cityNow = foundation::Preferences::standard().stringForKey(UserDefaultsKeys::kCityNow);
        // Rows are filtered by the saved current city; each row appends to both lists together, so
        // they keep the same length.
        for (const auto& row : choose_route::searchRows(placemarks, cityNow)) {
          addressArray.push_back(row.address);
          coordArray.push_back(row.coord);
          // The table reloads after every row appended.
          reloadRows();
        }
      }));
}

void AddressSearchScreen::reloadRows() {
  tblBoutes->reloadData();
}

// Both lists are checked, so a row past the end of either one gives false; the coordinate text
// becomes a point through rowCoordinate.
bool AddressSearchScreen::rowPlace(int row, std::string& address, location::Coordinate2D& coord) const {
  if (row < 0 || static_cast<size_t>(row) >= addressArray.size() ||
      static_cast<size_t>(row) >= coordArray.size())
    return false;
  address = addressArray[row];
  coord = choose_route::rowCoordinate(coordArray[row]);
  return true;
}

int AddressSearchScreen::tableViewNumberOfRowsInSection(ui::TableView& table, int) {
  const auto count = static_cast<long>(addressArray.size());
  // The empty-list message goes to the table only when the subclass gives one; the row count is
  // returned either way.
  if (auto message = emptyListMessage(); !message.empty())
    tableViewDisplayWitMsgIfNecessaryForRowCount(table, message, count);
  return static_cast<int>(count);
}

std::shared_ptr<ui::TableViewCell> AddressSearchScreen::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCell(kCellIdentifier);
  // Cells are reused by identifier, and a new one is made only when none is free.
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::CellStyle::Default, kCellIdentifier);
  auto label = cell->textLabel();
  label->setFont(ui::Font::system(kFontSize));
  label->setTextColor(ui::Color::gray());
  // A row past the end of the list shows empty text.
  label->setText(static_cast<size_t>(path.row) < addressArray.size() ? addressArray[path.row] : "");
  return cell;
}

double AddressSearchScreen::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return kRowHeight;
}

bool AddressSearchScreen::textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField&, ui::Range,
                                                                                  const std::string&) {
  // The text is searched once the turn's keystrokes are done; nothing of an earlier search may
  // answer in between.
  beginSearch();
  // Cancels any geocode still under way, so its answer cannot refill the list.
  geocoder->cancelGeocode();
  // Asks for the end-of-turn search: several keystrokes in one turn give a single search of the
  // text they leave, and returning true lets the field take the change before that search reads
  // it.
  searchTypedText_.request();
  return true;
}

}  // namespace tlvo
