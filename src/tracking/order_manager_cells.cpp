/*
 * Builds the order-manager table's cards in code: one for an order still being sent, two running
 * variants (car and taxi) that share OrderManagerRunningRow, and one for completed orders. Each
 * card is laid out once in its constructor, and setOrder fills it from an Order using the
 * order_manager decisions for status text, button titles, colours and the countdown. Button taps
 * are forwarded with the card's order to a weakly held delegate. CarTypeNames caches type names
 * read from the local walker-types table. registerOrderManagerCellNibs binds each nib name to its
 * constructor, and cellWithTableview reuses a dequeued cell before building one through that
 * registry.
 */
#include "tracking/order_manager_cells.h"

#include "model/order.h"
#include "model/walker_type.h"
#include "navigation/app_shell.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/views.h"
#include "platform/ui/window.h"
#include "server/tl_order_api.h"
#include "store/local_tables.h"
#include "store/tl_car_type_util.h"
#include "tracking/order_manager_core.h"
#include "util/screen_layout.h"
#include "util/tl_time_util.h"
#include "util/view_helpers.h"

namespace tlvo {

namespace om = order_manager;

namespace {

// The gap between cards: each card is inset this much on both sides and at the top, and is
// shortened by the same amount.
constexpr double kInset = 6;
constexpr double kMargin = 10;
constexpr double kPhotoSize = 50;
constexpr double kButtonWidth = 80;
constexpr double kButtonHeight = 30;
constexpr const char* kPlaceholderPhoto = "default_user";

// Example: on a 375 pt screen a card is 363 pt wide.
double cardWidth() {
  return ui::screenBounds().width() - 2 * kInset;
}

std::shared_ptr<ui::Label> addLabel(const std::shared_ptr<ui::View>& parent, const char* name, ui::Rect frame,
                                    double size = 14) {
  auto label = layout::addLabel(*parent, name, frame);
  label->setFont(ui::Font::system(size));
  return label;
}

// The blue action button with rounded corners and a white title.
std::shared_ptr<ui::Button> addActionButton(const std::shared_ptr<ui::View>& parent, const char* name,
                                            ui::Rect frame) {
  auto button = layout::addView<ui::Button>(*parent, name, frame);
  button->setBackgroundColor(ui::Color::rgb(1 / 255.0, 174 / 255.0, 1));
  button->setCornerRadius(3);
  button->setClipsToBounds(true);
  button->setTitleColor(ui::Color::white(1));
  return button;
}

// A round driver photo.
std::shared_ptr<ui::ImageView> addPhoto(const std::shared_ptr<ui::View>& parent, const char* name,
                                        ui::Rect frame) {
  auto photo = layout::addView<ui::ImageView>(*parent, name, frame);
  // A corner radius of half the height turns a square frame into a circle, and clipsToBounds crops
  // the image to it.
  photo->setCornerRadius(frame.height() / 2);
  photo->setClipsToBounds(true);
  return photo;
}

// The car type's name (empty when the type is not in walkerTypesTable) and its background.
void showCarType(const Order& order, const std::shared_ptr<CarTypeNames>& names, ui::Label& label,
                 ui::ImageView& background) {
  const long long typeId = foundation::integerOf(order.type);
  // Without a shared cache, a temporary CarTypeNames is built, so each such call reads the table
  // again.
  label.setText(names ? names->nameOf(typeId) : CarTypeNames().nameOf(typeId));
  background.setImageName(om::carTypeBackgroundImage(order));
}

void showAddresses(const Order& order, ui::Label& start, ui::Label& end) {
  start.setText(foundation::textOf(order.starting_address));
  end.setText(foundation::textOf(order.destination_address));
}

// The driver's photo (over http(s), in the background) and name.
void showDriver(const Order& order, const std::shared_ptr<ui::ImageView>& photo, ui::Label& name) {
  const auto& walker = order.walker;
  // A missing walker or a portrait that is not a string gives an empty URL, passed alongside the
  // default_user placeholder.
  const std::string portrait =
      walker && walker->portrait.is_string() ? walker->portrait.get<std::string>() : "";
  downloadFromURLWithPlaceholder(photo, portrait, kPlaceholderPhoto);
  name.setText(walker ? foundation::textOf(walker->name) : "");
}

}  // namespace

// ---- shared

const std::string& CarTypeNames::nameOf(long long typeId) {
  // Known ids, including ones that resolved to an empty name, return from the cache without a
  // database read.
  auto known = names_.find(typeId);
  if (known != names_.end()) return known->second;
  // reads_ counts the table lookups, one for each distinct id asked for.
  ++reads_;
  const auto rows = DbFile::searchListByValue(tables::kWalkerTypesTable,
                                              Condition::where("typeId", std::to_string(typeId)));
  // A failed search is read as no rows.
  const auto type = TLCarTypeUtil::carTypeFromArrayToObjectWithArray(rows.value_or(std::vector<ListRow>{}));
  // The name is cached even when empty, so an unknown type is searched only once; the returned
  // reference points into names_.
  return names_[typeId] = type && type->name.is_string() ? type->name.get<std::string>() : "";
}

ui::Rect OrderManagerCardCell::frameInRow(const ui::Rect& slot) const {
  // Example: a 375×150 slot at (0,0) becomes (6,6) with a width of 363 and a height of 144;
  // vertically only the top is inset.
  return {slot.minX() + kInset, slot.minY() + kInset, slot.width() - 2 * kInset, slot.height() - kInset};
}

std::shared_ptr<ui::TableViewCell> OrderManagerCardCell::cellWithTableview(ui::TableView& table,
                                                                           const std::string& identifier,
                                                                           const std::string& nibName) {
  // Reuse comes first; only when the table has no free cell is a new one built through the nib
  // registry, so registerOrderManagerCellNibs must already have run.
  if (auto cell = table.dequeueReusableCell(identifier)) return cell;
  return loadFramNib<ui::TableViewCell>(nibName);
}

// ---- sending

TLOrderManagerSendingCell::TLOrderManagerSendingCell()
    : OrderManagerCardCell(ui::CellStyle::Default, kIdentifier) {
  const double w = cardWidth();
  // The card is kInset shorter than a row, which matches frameInRow's height.
  setFrame({0, 0, w, kRowHeight - kInset});
  const auto content = contentView();
  content->setBackgroundColor(ui::Color::white(1));
  carTypeBackgroundImage =
      layout::addView<ui::ImageView>(*content, "carTypeBackgroundImage", {kMargin, kMargin, 70, 22});
  // The label and the background share one frame, so the type name sits on its background image.
  carTypeLabel = addLabel(content, "carTypeLabel", {kMargin, kMargin, 70, 22}, 12);
  // The layout tints this label red; a label's tint leaves its text in the label's own colour.
  lblWaitName = addLabel(content, "lblWaitName", {w - 150, kMargin, 60, 22}, 12);
  // setOrder fires the countdown at once, and the timer refreshes this label each second.
  lblWaitTime = addLabel(content, "lblWaitTime", {w - 90, kMargin, 80, 22});
  lblStartAddress = addLabel(content, "lblStartAddress", {kMargin, 36, w - kButtonWidth - 3 * kMargin, 20});
  lblEndAddress = addLabel(content, "lblEndAddress", {kMargin, 60, w - kButtonWidth - 3 * kMargin, 20});
  btnCancel =
      addActionButton(content, "btnCancel", {w - kButtonWidth - kMargin, 44, kButtonWidth, kButtonHeight});
  btnCancel->setTitle("取消订单");
  btnCancel->addAction([this](ui::Control&) { btnCancelOnClick(); }, ui::ControlEvent::TouchUpInside);
}

TLOrderManagerSendingCell::~TLOrderManagerSendingCell() {
  // Ends the repeating timer together with the cell.
  stopCountdown();
}

std::shared_ptr<TLOrderManagerSendingCell> TLOrderManagerSendingCell::cellWithTableview(
    ui::TableView& table) {
  return std::dynamic_pointer_cast<TLOrderManagerSendingCell>(
      OrderManagerCardCell::cellWithTableview(table, kIdentifier, kNibName));
}

void TLOrderManagerSendingCell::setOrder(std::shared_ptr<Order> newOrder) {
  order = std::move(newOrder);
  // With a null order the labels are left as they were, and a timer that is still running keeps
  // ticking, with countdown returning early.
  if (!order) return;
  showCarType(*order, carTypeNames, *carTypeLabel, *carTypeBackgroundImage);
  showAddresses(*order, *lblStartAddress, *lblEndAddress);
  // Stopping the old timer first keeps a reused cell to one timer; without it, the previous
  // order's timer would keep ticking beside the new one.
  stopCountdown();
  // The timer holds the cell weakly: a cell that is gone stops its own count.
  std::weak_ptr<TLOrderManagerSendingCell> weak =
      std::static_pointer_cast<TLOrderManagerSendingCell>(shared_from_this());
  // Repeats every 1 s on the main run loop.
  countdownTime = foundation::RunLoop::main().schedule(1.0, true, [weak](foundation::Timer& timer) {
    if (auto self = weak.lock())
      self->countdown();
    else
      timer.invalidate();
  });
  // Fired once right away, so the wait time appears without a one-second blank.
  countdownTime->fire();
}

void TLOrderManagerSendingCell::countdown() {
  if (!order) return;
  // elapsed is the number of seconds since created_at; order_manager::countdown turns it and the
  // status into either a text or a decision to cancel.
  const long long elapsed = TLTimeUtil::createTimeSinceNow(foundation::textOf(order->created_at));
  const auto shown = om::countdown(elapsed, foundation::integerOf(order->status));
  if (shown.cancel) {
    // The timer is stopped before the cancel request, so the next tick cannot send a second one.
    stopCountdown();
    after30MinCancelBroadCasting();
    return;
  }
  lblWaitTime->setText(shown.text);
}

void TLOrderManagerSendingCell::after30MinCancelBroadCasting() {
  std::weak_ptr<TLOrderManagerSendingCell> weak =
      std::static_pointer_cast<TLOrderManagerSendingCell>(shared_from_this());
  TLOrderAPI::orderCancelWithOrderIDOnSuccessOnFailure(
      foundation::integerOf(order->id),
      [weak](const foundation::Value&) {
        // The weak capture lets a cell that is already gone when the reply arrives skip the
        // removal.
        if (auto self = weak.lock()) self->removeFromSuperview();
      },
      nullptr);
}

void TLOrderManagerSendingCell::removeFromSuperview() {
  // The removal is overridden so the countdown ends with the card.
  stopCountdown();
  ui::View::removeFromSuperview();
}

void TLOrderManagerSendingCell::btnCancelOnClick() {
  // Does nothing when the delegate is gone.
  if (auto d = delegate.lock()) d->sendingCancelOrder(order);
}

void TLOrderManagerSendingCell::stopCountdown() {
  if (countdownTime) countdownTime->invalidate();
  // After the reset, repeated calls find no timer and do nothing.
  countdownTime.reset();
}

// ---- running

OrderManagerRunningRow::OrderManagerRunningRow(const std::string& identifier, bool taxi)
    : OrderManagerCardCell(ui::CellStyle::Default, identifier), taxi_(taxi) {
  const double w = cardWidth();
  setFrame({0, 0, w, kRowHeight - kInset});
  const auto content = contentView();
  content->setBackgroundColor(ui::Color::white(1));
  // The car and taxi variants differ only in these view names; the frames are the same.
  photo_ = addPhoto(content, taxi ? "potraitImage" : "imgPhoto", {kMargin, kMargin, kPhotoSize, kPhotoSize});
  nameLabel_ = addLabel(content, taxi ? "driverNameLabel" : "lblDriverName", {70, kMargin, w - 170, 20});
  statusLabel_ = addLabel(content, taxi ? "orderStatusLabel" : "lblOrderStatus", {70, 34, w - 170, 20});
  btnCall =
      addActionButton(content, "btnCall", {w - kButtonWidth - kMargin, kMargin, kButtonWidth, kButtonHeight});
  btnCall->setTitle("联系司机");
  startLabel_ =
      addLabel(content, taxi ? "startAddressLabel" : "lblStartAddress", {kMargin, 70, w - 2 * kMargin, 20});
  endLabel_ =
      addLabel(content, taxi ? "endAddressLabel" : "lblEndAddress", {kMargin, 94, w - 2 * kMargin, 20});
  btnCancel =
      addActionButton(content, "btnCancel", {w - kButtonWidth - kMargin, 108, kButtonWidth, kButtonHeight});
  // Both actions go through virtual methods, so each subclass chooses its own delegate call.
  btnCancel->addAction([this](ui::Control&) { btnOrderOnClick(); }, ui::ControlEvent::TouchUpInside);
  btnCall->addAction([this](ui::Control&) { btnCallOnClick(); }, ui::ControlEvent::TouchUpInside);
}

void OrderManagerRunningRow::setOrder(std::shared_ptr<Order> newOrder) {
  order = std::move(newOrder);
  if (!order) return;
  showAddresses(*order, *startLabel_, *endLabel_);
  showDriver(*order, photo_, *nameLabel_);
  // The title is cleared and the button shown first, so a reused card does not keep the previous
  // order's title or hidden state.
  btnCancel->setTitle("");
  btnCancel->setHidden(false);
  // The status text, the button title and whether the button shows come from the order status, the
  // payment status and whether the card is a taxi.
  const auto row = om::runningRow(foundation::integerOf(order->status),
                                  foundation::integerOf(order->payment_status), taxi_);
  statusLabel_->setText(row.status);
  if (row.buttonHidden)
    btnCancel->setHidden(true);
  else
    btnCancel->setTitle(row.button);
}

void OrderManagerRunningRow::btnCallOnClick() {
  if (!order || !order->walker) return;
  const std::string phone = foundation::textOf(order->walker->phone);
  // Only numbers that dialablePhone accepts are called; a missing walker, window or root view
  // controller also ends the tap here.
  if (!om::dialablePhone(phone)) return;
  auto window = ui::Application::shared().keyWindow();
  auto root = window ? window->rootViewController() : nullptr;
  if (!root) return;
  // The call starts by loading a tel: URL in a new web view added to the key window's root view.
  auto web = std::make_shared<ui::WebView>();
  web->loadRequest("tel:" + phone);
  root->view()->addSubview(web);
}

TLOrderManagerRunningCell::TLOrderManagerRunningCell() : OrderManagerRunningRow(kIdentifier, false) {
  const double w = cardWidth();
  // The car variant exposes the shared base views under its own outlet names.
  imgPhoto = photo_;
  lblDriverName = nameLabel_;
  lblOrderStatus = statusLabel_;
  lblStartAddress = startLabel_;
  lblEndAddress = endLabel_;
  carTypeBackgroundImage =
      layout::addView<ui::ImageView>(*contentView(), "carTypeBackgroundImage", {kMargin, 114, 70, 22});
  carTypeLabel = addLabel(contentView(), "carTypeLabel", {kMargin, 114, 70, 22}, 12);
  // btnAction is created with zero size and stays hidden.
  btnAction = layout::addView<ui::Button>(*contentView(), "btnAction",
                                          {w - 2 * kButtonWidth - 2 * kMargin, 108, 0, 0});
  btnAction->setHidden(true);
}

std::shared_ptr<TLOrderManagerRunningCell> TLOrderManagerRunningCell::cellWithTableview(
    ui::TableView& table) {
  return std::dynamic_pointer_cast<TLOrderManagerRunningCell>(
      OrderManagerCardCell::cellWithTableview(table, kIdentifier, kNibName));
}

void TLOrderManagerRunningCell::setOrder(std::shared_ptr<Order> newOrder) {
  OrderManagerRunningRow::setOrder(std::move(newOrder));
  // Adds the car type on top of the shared running row; the taxi variant shows none.
  if (order) showCarType(*order, carTypeNames, *carTypeLabel, *carTypeBackgroundImage);
}

void TLOrderManagerRunningCell::btnOrderOnClick() {
  if (auto d = delegate.lock()) d->orderRunningClickButton(order);
}

TLOrderManagerTaxiRunningCell::TLOrderManagerTaxiRunningCell() : OrderManagerRunningRow(kIdentifier, true) {
  potraitImage = photo_;
  driverNameLabel = nameLabel_;
  orderStatusLabel = statusLabel_;
  startAddressLabel = startLabel_;
  endAddressLabel = endLabel_;
}

std::shared_ptr<TLOrderManagerTaxiRunningCell> TLOrderManagerTaxiRunningCell::cellWithTableview(
    ui::TableView& table) {
  return std::dynamic_pointer_cast<TLOrderManagerTaxiRunningCell>(
      OrderManagerCardCell::cellWithTableview(table, kIdentifier, kNibName));
}

void TLOrderManagerTaxiRunningCell::btnOrderOnClick() {
  if (auto d = delegate.lock()) d->orderTaxiRunningClickButton(order);
}

// ---- completed

TLOrderManagerCompletedCell::TLOrderManagerCompletedCell()
    : OrderManagerCardCell(ui::CellStyle::Default, kIdentifier) {
  const double w = cardWidth();
  setFrame({0, 0, w, kRowHeight - kInset});
  const auto content = contentView();
  content->setBackgroundColor(ui::Color::white(1));
  imgPhoto = addPhoto(content, "imgPhoto", {kMargin, kMargin, kPhotoSize, kPhotoSize});
  lblDriverName = addLabel(content, "lblDriverName", {70, kMargin, w - 170, 20});
  lblWalkerPhone = addLabel(content, "lblWalkerPhone", {70, 34, w - 170, 20});
  lblStatus = addLabel(content, "lblStatus", {w - 90, kMargin, 80, 20});
  lblStartAddress = addLabel(content, "lblStartAddress", {kMargin, 70, w - 2 * kMargin, 20});
  lblEndAddress = addLabel(content, "lblEndAddress", {kMargin, 94, w - 2 * kMargin, 20});
  carTypeBackgroundImage =
      layout::addView<ui::ImageView>(*content, "carTypeBackgroundImage", {kMargin, 114, 70, 22});
  carTypeLabel = addLabel(content, "carTypeLabel", {kMargin, 114, 70, 22}, 12);
}

std::shared_ptr<TLOrderManagerCompletedCell> TLOrderManagerCompletedCell::cellWithTableview(
    ui::TableView& table) {
  return std::dynamic_pointer_cast<TLOrderManagerCompletedCell>(
      OrderManagerCardCell::cellWithTableview(table, kIdentifier, kNibName));
}

void TLOrderManagerCompletedCell::setOrder(std::shared_ptr<Order> newOrder) {
  order = std::move(newOrder);
  if (!order) return;
  showCarType(*order, carTypeNames, *carTypeLabel, *carTypeBackgroundImage);
  showAddresses(*order, *lblStartAddress, *lblEndAddress);
  showDriver(*order, imgPhoto, *lblDriverName);
  // The completed card shows the phone as text, while the running card only dials it.
  lblWalkerPhone->setText(order->walker ? foundation::textOf(order->walker->phone) : "");
  // The status text and the colour both come from the status alone.
  const auto row = om::completedRow(foundation::integerOf(order->status));
  lblStatus->setText(row.status);
  // Untouched leaves the labels' current text colours as they are.
  if (row.colour == om::RowColour::Untouched) return;
  const ui::Color colour = row.colour == om::RowColour::Orange ? ui::Color::orange() : ui::Color::gray();
  // Orange or gray is applied to the status and both addresses; the name and phone labels keep
  // their colours.
  for (auto* label : {lblStatus.get(), lblStartAddress.get(), lblEndAddress.get()})
    label->setTextColor(colour);
}

void registerOrderManagerCellNibs() {
  // Must run before any cellWithTableview call builds a new card, since new cards are loaded
  // through this registry.
  auto& registry = ui::ScreenRegistry::shared();
  registry.registerNib(TLOrderManagerSendingCell::kNibName,
                       [] { return std::make_shared<TLOrderManagerSendingCell>(); });
  registry.registerNib(TLOrderManagerRunningCell::kNibName,
                       [] { return std::make_shared<TLOrderManagerRunningCell>(); });
  registry.registerNib(TLOrderManagerTaxiRunningCell::kNibName,
                       [] { return std::make_shared<TLOrderManagerTaxiRunningCell>(); });
  registry.registerNib(TLOrderManagerCompletedCell::kNibName,
                       [] { return std::make_shared<TLOrderManagerCompletedCell>(); });
}

}  // namespace tlvo
