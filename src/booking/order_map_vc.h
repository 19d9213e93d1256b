#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "booking/car_slider_core.h"
#include "booking/side_menu_cells.h"
#include "booking/side_menu_core.h"
#include "navigation/base_vc.h"
#include "navigation/booking_handover.h"
#include "platform/foundation/notification_center.h"
#include "platform/location/location_manager.h"
#include "platform/location/placemark.h"
#include "platform/map/map_view.h"
#include "platform/ui/alert.h"
#include "platform/ui/gesture.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_input.h"

namespace foundation {
class Timer;
}
namespace location {
class Geocoder;
}

namespace tlvo {

struct Walker;
struct WalkerType;
class SelectCarView;

// The home screen: a map whose point under the fixed pin is the pick-up point of the next order,
// with its address in the position field; the car-type slider with the nearby drivers of the
// selected type as pins; the side menu; and the order button. Made from
// "OrderMapStoryboard"/"orderMapVC"; the router makes it the root after login and when an order
// ends.
//
// Files: order_map_vc.cpp (layout, loading, lifecycle, location, the map and the position field),
// order_map_vc_slider.cpp (car types, slider, info panel, nearby drivers and pins),
// order_map_vc_menu.cpp (side menu, alerts, the order button).
class OrderMapVC : public BaseVC,
                   public map::MapViewDelegate,
                   public location::LocationManagerDelegate,
                   public ui::AlertViewDelegate,
                   public ui::GestureRecognizerDelegate,
                   public ui::TextFieldDelegate,
                   public ui::TableViewDataSource,
                   public ui::TableViewDelegate,
                   public SearchRouteMapDelegate,
                   public TLMainSliderMenuCityCellDelegate {
 public:
  // The layout: top bar T, slider area A, info panel C, position bubble P, handle width, side
  // menu width. The pin's tip stands on (W/2, H/2) of the map view's own coordinates, the point
  // read as the pick-up point, with the panel up or down.
  static constexpr int kTopBarHeight = 64;
  static constexpr int kSliderHeight = 100;
  static constexpr int kCarInfoHeight = 120;
  static constexpr int kPositionHeight = 40;
  static constexpr int kPositionWidth = 280;
  static constexpr int kHandleWidth = 44;
  static constexpr double kMenuWidth = 240;
  static constexpr double kPinWidth = 38;
  static constexpr double kPinHeight = 56;
  static constexpr double kLocationOnInterval = 0.5;

  OrderMapVC();
  ~OrderMapVC() override;

  // Lifecycle.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Loading, location and the map.
  void initVC();
  void initMap();
  void timerLocationIsOn();
  bool isLocation();
  void myLocatin();
  bool locateSelf();
  void getAddressFromMap();
  void appendAddress();
  void refreshTableDataWithAddress(const foundation::Value& city);  // null: no city to write
  void onNotifiedSearchLocationUpdated(const foundation::Notification& notification);
  void cityNowChanged(const foundation::Value& newValue);
  void inValideProgressCheckTimer();
  void back();
  void deleteAddress() {}

  // Car types, the slider and the drivers.
  void dBLoadCartypes();
  void loadCarTypes();
  void dynamicCreationCarSelectView(int slots);
  void dragMoving(double x);
  void dragEnded(double x);
  void setBtnSelectCarEndX(int x, CarSlider::Mode mode);
  void selectCarAnimate(int slot, CarSlider::Mode mode);
  void slideForCArType(int x);
  void loadCarInfo();
  void selectCar();
  void showCarInfoView();
  void hideCarInfoView();
  void getAllWalkers();
  void addAnnotationsByArr(const std::vector<std::shared_ptr<Walker>>& walkers);
  // The slider of this screen's layout and car types.
  CarSlider slider() const;

  // The side menu and the order button.
  void addGesture();
  void showSideMenu();
  void setSideMenuState(side_menu::State state);
  void setShowBlurView(bool show);
  void moveViewToShow(const std::shared_ptr<ui::View>& view, bool show);
  void tapGestureAction();
  // A pan of a menu recogniser; x is the finger in the screen's view.
  void panGestureAction(ui::GestureRecognizer& recognizer);
  bool needToLogin();
  void wantOrder();
  void wantOrderProcess();

  // map::MapViewDelegate
  void mapViewRegionWillChangeAnimated(map::MapView& mapView, bool animated) override;
  void mapViewRegionDidChangeAnimated(map::MapView& mapView, bool animated) override;
  std::shared_ptr<map::AnnotationView> mapViewViewForAnnotation(
      map::MapView& mapView, const std::shared_ptr<map::Annotation>& annotation) override;
  void mapViewDidSelectAnnotationView(map::MapView&, map::AnnotationView&) override {}
  // location::LocationManagerDelegate
  void locationManagerDidUpdateLocations(location::LocationManager& manager,
                                         const std::vector<location::Location>& locations) override;
  // ui::GestureRecognizerDelegate: the menu's recognisers go before any other that sees the touch
  // (the map's own pan among them).
  bool gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(ui::GestureRecognizer&,
                                                                  ui::GestureRecognizer&) override {
    return true;
  }
  // ui::AlertViewDelegate
  void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
  // ui::TextFieldDelegate
  bool textFieldShouldBeginEditing(ui::TextField& field) override;
  // ui::TableViewDataSource / ui::TableViewDelegate (the side menu)
  int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  // SearchRouteMapDelegate: the address picker's choice; the tag is ignored.
  void searchAddressInMapWithCoordinateAndAddressAndTag(location::Coordinate2D coordinate,
                                                        const std::string& address,
                                                        const std::string& tag) override;
  // TLMainSliderMenuCityCellDelegate
  void menuCityButtonOnClick(TLMainSliderMenuCityCell& cell) override;

  // Whether the screen is still one the app shows (the window's root stack, or presented over
  // it), possibly covered. A home map the router dropped is not, and stays silent.
  bool belongsToWindow();

  // State.
  location::Coordinate2D theCoordinate;
  map::CoordinateRegion region;
  std::string currentAddress;
  int m_imgDriverH = 0;
  int waType = 0;
  int carTypeCount = 0;
  long long currentCarIndex = 0;
  int m_oneWidth = 0;
  int m_carBtnWidth = 0;
  int m_btnBeginX = 0;
  bool isBtnMove = false;
  side_menu::State sideMenuState = side_menu::State::Closed;
  bool showBlurView = false;
  std::vector<std::shared_ptr<Walker>> walkersArr;
  std::shared_ptr<WalkerType> walkerType;

  // Outlets.
  std::shared_ptr<map::MapView> mapView;
  std::shared_ptr<ui::TextField> txtPosition;
  std::shared_ptr<ui::View> positionView;
  std::shared_ptr<ui::View> topView;
  std::shared_ptr<ui::View> searchView;
  std::shared_ptr<ui::View> allCarView;
  std::shared_ptr<ui::View> carInfoView;
  std::shared_ptr<ui::Button> btnMayLocation;
  std::shared_ptr<ui::ImageView> imgDriver;
  std::shared_ptr<ui::View> driverInfoView;
  std::shared_ptr<ui::Button> btnMenu;
  std::shared_ptr<ui::Button> btnWantOrder;
  std::shared_ptr<ui::Button> btnSelectCar;
  std::shared_ptr<ui::ImageView> selectCarTpe;
  std::shared_ptr<SelectCarView> selectCarView;
  std::shared_ptr<ui::Button> btnCloseCarInfoView;
  std::shared_ptr<ui::Label> lblCarInfo2;
  std::shared_ptr<ui::Label> lblCarInfo4;
  std::shared_ptr<ui::Label> lblCarInfo6;
  std::shared_ptr<ui::Label> lblCarInfo8;
  std::shared_ptr<ui::TableView> tblSideMenu;
  std::shared_ptr<ui::ImageView> blurView;
  std::shared_ptr<TLMainSliderMenuCityCell> cityCell;
  // One icon holder per slot (the image loader fills them) and one name label per slot.
  std::vector<std::shared_ptr<ui::ImageView>> m_carAllIcon;
  std::vector<std::shared_ptr<ui::Label>> m_carAllName;

  std::shared_ptr<location::LocationManager> locationManager;
  std::unique_ptr<location::Geocoder> geocoder;
  std::shared_ptr<foundation::Timer> m_timerLocationIsOn;
  std::shared_ptr<foundation::Timer> checkOrderProgressTimer;

 private:
  void buildLayout();
  void buildSlider();
  void buildCarInfoPanel();
  void buildSideMenu();
  // The handle's touch events: dragMoving while a finger drags it, dragEnded when it lifts.
  void connectHandle();
  // The icon of slot s (1-based), or the default icon.
  void showIconOfSlot(int slot);
  void writeCityNow(const foundation::Value& city);
  void showLoginExpiredAlert();
  void loadCarInfoPanel(bool shown);
  void reverseGeocode(location::Coordinate2D coordinate,
                      std::function<void(OrderMapVC& self, const std::vector<location::Placemark>&)> then);
  std::shared_ptr<ui::NavigationController> mainNavigation();
  void openSideMenuRow(int row);

  bool locationObserved_ = false;
};

}  // namespace tlvo
