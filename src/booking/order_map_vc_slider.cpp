// The home map's car types: the slider and its handle, the info panel, and the nearby drivers of
// the selected type as pins on the map.

#include <algorithm>

#include "booking/order_map_core.h"
#include "booking/order_map_vc.h"
#include "booking/select_car_view.h"
#include "booking/walker_annotation.h"
#include "model/walker.h"
#include "model/walker_type.h"
#include "navigation/app_shell.h"
#include "platform/net/image_loader.h"
#include "platform/ui/application.h"
#include "server/afn_helper.h"
#include "server/app_server_paths.h"
#include "server/app_texts.h"
#include "server/response_model.h"
#include "store/local_tables.h"
#include "util/screen_layout.h"
#include "util/view_helpers.h"

namespace tlvo {

namespace {

// Each slot shows this icon until its download arrives, and keeps it if the download fails.
constexpr const char* kDefaultCarIcon = "carIcon2";
// Shown for any type whose name is not a non-empty string.
constexpr const char* kUnnamedType = "测试塔卢沃";
constexpr const char* kNoCarTypesText = "车型数据没有请求到";
constexpr const char* kPinReuseId = "pin";
constexpr double kSnapSeconds = 0.25;
constexpr double kPanelSeconds = 0.25;
// The handle sits 27 points down in the slider area, as a square whose side equals the handle
// width used by CarSlider.
constexpr double kHandleY = 27;
constexpr double kHandleSide = OrderMapVC::kHandleWidth;

// Returns a reference to the app shell's type list, or to a static empty vector when there is no
// shell. A write through the reference in that case lands in the static vector and stays there.
std::vector<std::shared_ptr<WalkerType>>& sharedCarTypes() {
  static std::vector<std::shared_ptr<WalkerType>> none;
  auto app = sharedAppShell();
  return app ? app->walkerTyperArray : none;
}

ui::Color grey(int level) {
  // Turns a 0–255 grey level into a white component. For example, 128 gives about 0.502, fully
  // opaque.
  return ui::Color::white(level / 255.0, 1);
}

}  // namespace

CarSlider OrderMapVC::slider() const {
  // Rebuilt on every call from the current screen width, carTypeCount and the handle width. It
  // uses the same inputs as the geometry dynamicCreationCarSelectView lays out, so slot positions
  // agree.
  return CarSlider(static_cast<int>(ui::screenBounds().width()), carTypeCount, kHandleWidth);
}

void OrderMapVC::buildSlider() {
  const double W = ui::screenBounds().width(), H = ui::screenBounds().height();
  selectCarView = std::make_shared<SelectCarView>(ui::Rect(0, H - kSliderHeight, W, kSliderHeight));
  selectCarView->setName("selectCarView");
  // The slider view keeps a weak link back to this screen. Its touch handlers do nothing once the
  // screen is gone.
  selectCarView->parentVC = self<OrderMapVC>();
  allCarView = layout::addView<ui::View>(*selectCarView, "allCarView", {0, 0, W, kSliderHeight});
  allCarView->setBackgroundColor(ui::Color::white(1));

  btnSelectCar = layout::addButton(*allCarView, "btnSelectCar", {0, kHandleY, kHandleSide, kHandleSide}, "");
  selectCarView->btnSelectCar = btnSelectCar;

  // The order button is centred: x is W/2 − 50 for a width of 100.
  btnWantOrder = layout::addButton(*allCarView, "btnWantOrder", {W / 2 - 50, 74, 100, 24}, "下单",
                                   self<OrderMapVC>(), &OrderMapVC::wantOrder);
  view()->addSubview(selectCarView);
}

void OrderMapVC::buildCarInfoPanel() {
  const double W = ui::screenBounds().width();
  // Placed at y kSliderHeight inside selectCarView, just below the slider. It only shows once
  // loadCarInfoPanel grows selectCarView by the panel's height.
  carInfoView = std::make_shared<ui::View>(ui::Rect(0, kSliderHeight, W, kCarInfoHeight));
  carInfoView->setName("carInfoView");
  carInfoView->setBackgroundColor(ui::Color::white(1));
  selectCarTpe = layout::addImage(*carInfoView, "selectCarTpe", {10, 10, 60, 40});
  auto label = [&](const char* name, double x, double y) {
    auto l = layout::addLabel(*carInfoView, name, {x, y, 110, 20});
    l->setFont(ui::Font::system(13));
    return l;
  };
  lblCarInfo2 = label("lblCarInfo2", 90, 15);
  lblCarInfo4 = label("lblCarInfo4", 200, 15);
  lblCarInfo6 = label("lblCarInfo6", 90, 55);
  lblCarInfo8 = label("lblCarInfo8", 200, 55);
  btnCloseCarInfoView = layout::addButton(*carInfoView, "btnCloseCarInfoView", {W - 40, 85, 30, 30}, "",
                                          self<OrderMapVC>(), &OrderMapVC::hideCarInfoView);
  btnCloseCarInfoView->setImage("closeCarInfo");
  selectCarView->addSubview(carInfoView);
}

void OrderMapVC::dBLoadCartypes() {
  // The shared list is replaced only when the local table has rows, so an empty table keeps any
  // earlier list. The alert appears whenever the list ends up empty. carTypeCount counts the
  // table's rows, not the kept list. waType's 2 is overwritten by loadCarTypes.
  auto rows = DbFile::getAllList(tables::kWalkerTypesTable).value_or(std::vector<ListRow>{});
  auto& types = sharedCarTypes();
  if (!rows.empty()) types = order_map::carTypesFromRows(rows);
  if (types.empty())
    std::make_shared<ui::AlertView>("", kNoCarTypesText, std::weak_ptr<ui::AlertViewDelegate>(), "知道了")
        ->show();
  carTypeCount = static_cast<int>(rows.size());
  waType = 2;
}

void OrderMapVC::loadCarTypes() {
  waType = order_map::initialWaType(carTypeCount);
  dynamicCreationCarSelectView(carTypeCount);
  // Re-adding the handle and the order button after the slots are built places them above the
  // markers and labels.
  allCarView->addSubview(btnSelectCar);
  allCarView->addSubview(btnWantOrder);
}

// Markers go in first, then connectors, then one icon and one label per slot. Slots beyond the end
// of the type list reuse the first type. With no types, no icons or labels are made and
// m_carAllIcon stays empty.
void OrderMapVC::dynamicCreationCarSelectView(int slots) {
  const CarSlider s(static_cast<int>(ui::screenBounds().width()), slots, kHandleWidth);
  for (const auto& piece : s.markers()) {
    auto marker = std::make_shared<ui::ImageView>(ui::Rect(piece.x, piece.y, piece.width, piece.height));
    marker->setImageName(piece.image);
    allCarView->addSubview(marker);
  }
  for (const auto& piece : s.connectors()) {
    auto connector = std::make_shared<ui::ImageView>(ui::Rect(piece.x, piece.y, piece.width, piece.height));
    connector->setImageName(piece.image);
    allCarView->addSubview(connector);
  }
  const auto& types = sharedCarTypes();
  m_carAllIcon.clear();
  m_carAllName.clear();
  for (int i = 0; i < slots && !types.empty(); ++i) {
    const auto& type = static_cast<size_t>(i) < types.size() ? types[static_cast<size_t>(i)] : types.front();
    // The icon arrives from the web without holding the screen up; the default icon until then.
    auto icon = std::make_shared<ui::ImageView>();
    icon->setImageName(kDefaultCarIcon);
    m_carAllIcon.push_back(icon);
    const std::string url = foundation::textOf(type->icon);
    if (type->icon.is_string() && !url.empty()) {
      net::ImageLoader::shared().setImage(
          icon, url, kDefaultCarIcon, weakly([this, slot = i + 1](bool loaded) {
            // The handle shows the last snapped slot, or the selected one before any snap.
            if (loaded && slot == (currentCarIndex != 0 ? currentCarIndex : waType)) showIconOfSlot(slot);
          }));
    }

    // Each label's frame and grey depend on whether its slot is the selected waType.
    const auto look = s.label(i, waType);
    auto name = std::make_shared<ui::Label>(ui::Rect(look.x, look.y, look.width, look.height));
    name->setTextColor(grey(look.grey));
    name->setFont(ui::Font::boldSystem(9));
    name->setTextAlignment(ui::TextAlignment::Center);
    const std::string text = foundation::textOf(type->name);
    name->setText(type->name.is_string() && !text.empty() ? text : kUnnamedType);
    allCarView->addSubview(name);
    m_carAllName.push_back(name);
  }
}

void OrderMapVC::showIconOfSlot(int slot) {
  // Slots are 1-based, and a slot outside the icons is ignored. The handle takes the downloaded
  // URL when there is one, and the image name otherwise.
  if (slot < 1 || static_cast<size_t>(slot) > m_carAllIcon.size()) return;
  const auto& icon = m_carAllIcon[static_cast<size_t>(slot) - 1];
  const std::string& url = icon->imageURL();
  btnSelectCar->setImage(url.empty() ? icon->imageName() : url);
  selectCarTpe->setImageName(icon->imageName());
  selectCarTpe->setImageURL(url);
}

void OrderMapVC::connectHandle() {
  // x is the finger in the slider area; events sent by code (no touch) act at the handle's centre.
  auto fingerX = [this](const ui::Touch* touch) {
    if (touch) return touch->locationInView(selectCarView.get()).x;
    return btnSelectCar->superview()->convertPointToView(btnSelectCar->center(), selectCarView.get()).x;
  };
  // A finger that drifts off the handle while dragging still drags it.
  btnSelectCar->addTarget(
      weak_from_this(), [this, fingerX](ui::Control&, const ui::Touch* touch) { dragMoving(fingerX(touch)); },
      ui::ControlEvent::TouchDragInside | ui::ControlEvent::TouchDragOutside);
  btnSelectCar->addTarget(
      weak_from_this(), [this, fingerX](ui::Control&, const ui::Touch* touch) { dragEnded(fingerX(touch)); },
      ui::ControlEvent::TouchUpInside | ui::ControlEvent::TouchUpOutside);
}

void OrderMapVC::dragMoving(double x) {
  // Set even when the slider refuses the move. dragEnded reads it to tell a drag from a plain tap.
  isBtnMove = true;
  auto move = slider().dragMoving(x, frameWidth(*btnSelectCar));
  if (!move.moves) return;
  // The handle follows the finger. Dragging mode only restyles the labels toward the slot under it
  // and does not snap.
  btnSelectCar->setCenter({x, btnSelectCar->center().y});
  setBtnSelectCarEndX(move.snapX, CarSlider::Mode::Dragging);
}

void OrderMapVC::dragEnded(double x) {
  const CarSlider s = slider();
  if (s.empty()) return;
  auto release = s.dragEnded(x, frameWidth(*btnSelectCar), isBtnMove, m_btnBeginX);
  // A release that counts as a tap opens or closes the info panel. The snap below happens either
  // way.
  if (release.toggleInfoPanel) selectCar();
  isBtnMove = false;
  if (release.centreToFinger) btnSelectCar->setCenter({x, btnSelectCar->center().y});
  if (release.newBeginX) m_btnBeginX = *release.newBeginX;
  setBtnSelectCarEndX(release.target, CarSlider::Mode::Release);
}

void OrderMapVC::setBtnSelectCarEndX(int x, CarSlider::Mode mode) {
  // An x that lies in no slot is ignored.
  if (auto slot = slider().slotAt(x)) selectCarAnimate(*slot, mode);
}

void OrderMapVC::selectCarAnimate(int slot, CarSlider::Mode mode) {
  const CarSlider s = slider();
  // Set before the animation, so the pins from getAllWalkers and the icon download callbacks see
  // the new slot.
  currentCarIndex = slot;
  showIconOfSlot(slot);
  ui::View::animate(
      kSnapSeconds,
      [&] {
        for (size_t i = 0; i < m_carAllName.size(); ++i) {
          const auto look = s.label(static_cast<int>(i), slot);
          m_carAllName[i]->setFrame(ui::Rect(look.x, look.y, look.width, look.height));
          m_carAllName[i]->setTextColor(grey(look.grey));
        }
        // Only Release moves the handle to the slot's x. Its completion then reads the handle's
        // centre back and selects the car type through slideForCArType.
        if (mode == CarSlider::Mode::Release) setFrameX(*btnSelectCar, s.handleXForSlot(slot));
      },
      weakly([this, mode](bool) {
        if (mode != CarSlider::Mode::Release) return;
        slideForCArType(slider().handleCentre(frameX(*btnSelectCar)));
      }));
}

void OrderMapVC::slideForCArType(int x) {
  auto slot = slider().slotAt(x);
  if (!slot) return;
  // Fetching the drivers and filling the panel both read waType, so it must be set first.
  waType = *slot;
  getAllWalkers();
  loadCarInfo();
}

void OrderMapVC::loadCarInfo() {
  // A waType with no matching type leaves the labels as they were.
  auto type = order_map::typeAt(sharedCarTypes(), waType);
  if (!type) return;
  const auto info = order_map::carInfo(*type);
  lblCarInfo6->setText(info.startPrice);
  lblCarInfo8->setText(info.perKilometer);
  lblCarInfo2->setText(info.weight);
  lblCarInfo4->setText(info.size);
}

void OrderMapVC::selectCar() {
  // The panel is down unless the touch area has been raised by the panel's height.
  const double raisedY = ui::screenBounds().height() - frameHeight(*allCarView) - frameHeight(*carInfoView);
  if (frameY(*selectCarView) > raisedY)
    showCarInfoView();
  else
    hideCarInfoView();
}

void OrderMapVC::showCarInfoView() {
  btnCloseCarInfoView->setHidden(false);
  loadCarInfoPanel(true);
}

void OrderMapVC::hideCarInfoView() {
  btnCloseCarInfoView->setHidden(true);
  loadCarInfoPanel(false);
}

void OrderMapVC::loadCarInfoPanel(bool shown) {
  const double H = ui::screenBounds().height(), W = ui::screenBounds().width();
  const double A = frameHeight(*allCarView), C = frameHeight(*carInfoView), T = frameHeight(*topView),
               P = frameHeight(*positionView);
  // In both cases the position bubble's bottom edge lands on the map's vertical centre, where the
  // pin stands. Shown: the map spans 0 to H−A−C, the top bar moves to −T and the slider grows to
  // A+C; with H 667, A 100, C 120 and P 40, the map is 447 tall and the bubble's y is 183.5.
  // Hidden: the map starts below the top bar. The locate button stays 60 points above the slider.
  ui::View::animate(kPanelSeconds, [&] {
    if (shown) {
      selectCarView->setFrame(ui::Rect(0, H - A - C, W, A + C));
      setFrameY(*btnMayLocation, H - A - C - 60);
      mapView->setFrame(ui::Rect(frameX(*mapView), 0, frameWidth(*mapView), H - A - C));
      setFrameY(*topView, -T);
      setFrameY(*searchView, 30);
      setFrameOrigin(*positionView, {(W - frameWidth(*positionView)) / 2, (H - A - C) / 2 - P});
    } else {
      selectCarView->setFrame(ui::Rect(0, H - A, W, A));
      setFrameY(*btnMayLocation, H - A - 60);
      mapView->setFrame(ui::Rect(frameX(*mapView), T, frameWidth(*mapView), H - A - T));
      setFrameY(*topView, 0);
      setFrameY(*searchView, T + 10);
      setFrameOrigin(*positionView, {(W - frameWidth(*positionView)) / 2, T + (H - A - T) / 2 - P});
    }
  });
}

void OrderMapVC::getAllWalkers() {
  // A home map the router dropped asks for nothing; without a car type there is nothing to ask.
  if (!belongsToWindow()) return;
  auto type = order_map::typeAt(sharedCarTypes(), waType);
  if (!type) return;
  if (!AppShell::connected()) {
    std::make_shared<ui::AlertView>(AppTexts::kOfflineTitle, AppTexts::kOffline,
                                    self<ui::AlertViewDelegate>(), "OK")
        ->show();
    return;
  }
  // A POST for the drivers near theCoordinate of the selected type. The reply is handled weakly.
  AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(
      AppServerPath::kNearbyWalkers, order_map::nearbyWalkersParams(theCoordinate, *type),
      weakly([this](const foundation::Value& reply, const std::optional<RequestError>& error) {
        // On a transport error, or once the screen has left the window, nothing happens and the
        // old pins stay.
        if (error || !belongsToWindow()) return;  // no reply: nothing happens
        ResponseModel::
            initWithAttributesAndObjClsArrayAndObjectNamesAndRequestSuccessBlockAndRequestErrorBlock(
                reply, {RecordClass::of<Walker>()}, {order_map::kWalkersNode},
                [&](const std::vector<MappedNode>& nodes) {
                  // Every annotation is removed before the new drivers are added. A reply with no
                  // node clears the map.
                  mapView->removeAnnotations(mapView->annotations());
                  walkersArr = nodes.empty() ? std::vector<std::shared_ptr<Walker>>{}
                                             : nodes.front().records<Walker>();
                  addAnnotationsByArr(walkersArr);
                },
                [&](const ErrorText& failure) {
                  // A login-expired failure gets its own tagged alert. Any other failure gets the
                  // generic driver message.
                  if (order_map::walkersFailure(failure) == order_map::WalkersFailure::LoginExpired) {
                    showLoginExpiredAlert();
                    return;
                  }
                  std::make_shared<ui::AlertView>("", order_map::kCannotLocateDriversText,
                                                  self<ui::AlertViewDelegate>(), "OK")
                      ->show();
                });
      }));
}

void OrderMapVC::showLoginExpiredAlert() {
  auto alert = std::make_shared<ui::AlertView>("", LoginExpiredAlert::kMessage, self<ui::AlertViewDelegate>(),
                                               ui::localizedString("OK"));
  alert->setTag(LoginExpiredAlert::kTag);
  alert->show();
}

// Each pin's image comes from currentCarIndex, the last snapped slot, not from waType.
void OrderMapVC::addAnnotationsByArr(const std::vector<std::shared_ptr<Walker>>& walkers) {
  for (const auto& walker : walkers) {
    auto pin = std::make_shared<WalkerAnnotation>();
    pin->setCustomImage(order_map::driverPinImage(currentCarIndex));
    pin->setCoordinate({foundation::numberOf(walker->latitude), foundation::numberOf(walker->longitude)});
    pin->setTitle(foundation::textOf(walker->type));
    mapView->addAnnotation(pin);
  }
}

std::shared_ptr<map::AnnotationView> OrderMapVC::mapViewViewForAnnotation(
    map::MapView& map, const std::shared_ptr<map::Annotation>& annotation) {
  // Views are reused by identifier. A new view is made draggable, and the image is set on every
  // call because a reused view keeps its old one.
  auto view = std::dynamic_pointer_cast<WalkerAnnotation>(
      map.dequeueReusableAnnotationViewWithIdentifier(kPinReuseId));
  if (!view) {
    view = std::make_shared<WalkerAnnotation>(annotation, kPinReuseId);
    view->setDraggable(true);
  }
  if (auto pin = std::dynamic_pointer_cast<WalkerAnnotation>(annotation))
    view->setCustomImage(pin->customImage());
  return view;
}

void SelectCarView::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
  // Only the first touch of the set is used.
  if (!touches.empty()) touchBegan(touches.front()->locationInView(this), event.timestamp());
}

void SelectCarView::touchesMoved(const ui::TouchSet& touches, const ui::Event& event) {
  if (touches.empty()) return;
  const ui::Touch& touch = *touches.front();
  touchMoved(touch.locationInView(this), touch.previousLocationInView(this), event.timestamp());
}

void SelectCarView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
  if (touches.empty()) return;
  const ui::Touch& touch = *touches.front();
  touchEnded(touch.locationInView(this), touch.previousLocationInView(this));
}

void SelectCarView::touchBegan(ui::Point location, double time) {
  auto parent = parentVC.lock();
  if (!parent) return;
  // The slider geometry is captured once at touch start and used through the moved and ended
  // steps, so a single gesture works on fixed slot positions.
  slider_ = parent->slider();
  touches_.began({location.x, location.y}, time);
}

void SelectCarView::touchMoved(ui::Point location, ui::Point previousLocation, double time) {
  auto parent = parentVC.lock();
  auto handle = btnSelectCar.lock();
  if (!parent || !handle) return;
  auto move = touches_.moved({location.x, location.y}, {previousLocation.x, previousLocation.y}, time,
                             frameX(*handle), slider_);
  using Kind = SliderTouches::Move::Kind;
  // touches_ sorts the movement into showing the panel, hiding it, or dragging. Only a drag moves
  // the handle and restyles the labels.
  if (move.kind == Kind::ShowPanel) parent->showCarInfoView();
  if (move.kind == Kind::HidePanel) parent->hideCarInfoView();
  if (move.kind != Kind::Drag) return;
  setFrameX(*handle, move.handleX);
  parent->setBtnSelectCarEndX(move.snapX, CarSlider::Mode::Dragging);
}

void SelectCarView::touchEnded(ui::Point location, ui::Point previousLocation) {
  auto parent = parentVC.lock();
  auto handle = btnSelectCar.lock();
  if (!parent || !handle) return;
  // touches_.ended gives the x to snap to on release. Release mode then moves the handle and
  // selects that slot's car type.
  parent->setBtnSelectCarEndX(
      touches_.ended({location.x, location.y}, {previousLocation.x, previousLocation.y}, frameX(*handle),
                     slider_),
      CarSlider::Mode::Release);
}

}  // namespace tlvo
