/*
 * Builds the map settings screen in code and keeps its switch, the area's height and the stored
 * "autoState" preference in step. loadView makes the views and wires both switches through
 * onValueChanged. viewDidLoad then restores the stored state and slides the child map beneath
 * everything. autoChangeMap sets the switch and area position at once, while autoChange animates
 * the move and saves the choice.
 */
#include "location/map_manager_view_controller.h"

#include "navigation/app_shell.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/preferences.h"
#include "platform/ui/view.h"

namespace tlvo {

namespace {
// Top of the area when automatic switching is on; kOffY, used when off, sits 60 points lower.
constexpr double kOnY = 72;
constexpr double kOffY = 132;
}  // namespace

void MapManagerViewController::loadView() {
  ui::ViewController::loadView();
  const ui::Rect screen = ui::screenBounds();
  // The height is fixed here as the screen height minus 72; later moves change only the top, never
  // the height.
  useAMapView = std::make_shared<ui::View>(ui::Rect(0, kOnY, screen.width(), screen.height() - kOnY));
  useAMapView->setName("useAMapView");
  view()->addSubview(useAMapView);
  autoChangeSwitch = std::make_shared<ui::Switch>(ui::Rect(screen.width() - 61, 80, 51, 31));
  autoChangeSwitch->setName("autoChangeSwitch");
  onValueChanged(*autoChangeSwitch, &MapManagerViewController::autoChange);
  view()->addSubview(autoChangeSwitch);
  aMapSwitch = std::make_shared<ui::Switch>(ui::Rect(screen.width() - 61, 20, 51, 31));
  aMapSwitch->setName("aMapSwitch");
  onValueChanged(*aMapSwitch, &MapManagerViewController::aMap);
  view()->addSubview(aMapSwitch);
}

void MapManagerViewController::onValueChanged(ui::Switch& control,
                                              void (MapManagerViewController::*action)(ui::Switch&)) {
  // The switch's action is routed to the given member. The cast back to Switch holds because only
  // switches are registered through this helper.
  control.addTarget(
      weak_from_this(),
      [this, action](ui::Control& sender) { (this->*action)(static_cast<ui::Switch&>(sender)); },
      ui::ControlEvent::ValueChanged);
}

void MapManagerViewController::viewDidLoad() {
  const auto stored = foundation::Preferences::standard().objectForKey(kAutoStateKey);
  // A missing preference means on. A stored "0" reads as 0, so the switch starts off and the area
  // sits at 132.
  autoChangeMap(stored.is_null() ? true : foundation::numberOf(stored) != 0);
  baseMap = std::make_shared<BaseMapViewController>();
  addChildViewController(baseMap);
  view()->addSubview(baseMap->view());
  // autoChangeMap has already sent the area to the back, so sending the map there afterwards
  // leaves the map beneath the area.
  view()->sendSubviewToBack(baseMap->view());
  baseMap->didMoveToParentViewController(shared_from_this());
}

void MapManagerViewController::autoChangeMap(bool on) {
  autoChangeSwitch->setOn(on);
  const ui::Rect screen = ui::screenBounds();
  useAMapView->setFrame({0, on ? kOnY : kOffY, screen.width(), useAMapView->frame().height()});
  view()->sendSubviewToBack(useAMapView);
}

void MapManagerViewController::autoChange(ui::Switch& sender) {
  const bool on = sender.isOn();
  // The animation holds the area only weakly. If the view is gone when the block runs, nothing
  // moves.
  std::weak_ptr<ui::View> area = useAMapView;
  ui::View::animate(0.3, [area, on] {
    auto v = area.lock();
    if (!v) return;
    const ui::Rect f = v->frame();
    v->setFrame({f.minX(), on ? kOnY : kOffY, ui::screenBounds().width(), f.height()});
  });
  auto& prefs = foundation::Preferences::standard();
  // Saved as the text "1" or "0", which viewDidLoad reads back through its number reading.
  prefs.setObjectForKey(std::to_string(on ? 1 : 0), kAutoStateKey);
  prefs.synchronize();
}

void MapManagerViewController::aMap(ui::Switch& /*sender*/) {}

void MapManagerViewController::BackBtnClick() {
  auto app = sharedAppShell();
  // Does nothing when there is no app shell or it has no main navigation controller.
  if (app && app->mainNavigationController) app->mainNavigationController->popToRootViewController(true);
}

}  // namespace tlvo
