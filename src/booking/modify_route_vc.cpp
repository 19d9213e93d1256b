/*
 * Edits one saved route. viewDidLoad builds three fields and fills them from `route`, and the map
 * picker's answer updates a field together with its coordinate. modeifyRoute checks the fields
 * through common_route, then rewrites the route's row in the local location table. Back asks
 * through a tagged alert whether to discard or save, and saving takes the same path as the save
 * action.
 */
#include "booking/modify_route_vc.h"

#include "booking/common_route_core.h"
#include "model/used_route.h"
#include "store/local_tables.h"

namespace tlvo {

namespace {

// The stored values are read as numbers and narrowed to float, so the stored start and end keep
// only single precision.
location::Coordinate2D singleCoordinate(const foundation::Value& latitude,
                                        const foundation::Value& longitude) {
  return {static_cast<float>(foundation::numberOf(latitude)),
          static_cast<float>(foundation::numberOf(longitude))};
}

}  // namespace

void ModifyRouteVC::viewDidLoad() {
  buildBar("修改常用路线");
  routeNameTF = addField("routeNameTF", "路线名称", 0);
  routeNameTF->setTag(kEditableTag);
  commonRouteTF = addField("commonRouteTF", "地址", 1);
  txtEndRoute = addField("txtEndRoute", "终点", 2);
  opensPicker(*commonRouteTF);
  routeNameTF->becomeFirstResponder();
  // Without a route the fields stay empty and the stored coordinates and routeID are left unset.
  if (!route) return;
  routeNameTF->setText(foundation::textOf(route->routeName));
  commonRouteTF->setText(foundation::textOf(route->beginAddress));
  txtEndRoute->setText(foundation::textOf(route->endAddress));
  startCorrd = singleCoordinate(route->beginLattitude, route->beginLongitude);
  endCorrd = singleCoordinate(route->endLattitude, route->endLongitude);
  routeID = foundation::textOf(route->routeID);
}

void ModifyRouteVC::searchAddressInMapWithCoordinateAndAddressAndTag(location::Coordinate2D coordinate,
                                                                     const std::string& address,
                                                                     const std::string& tag) {
  switch (common_route::pickedEnd(tag)) {
    case common_route::PickedEnd::Start:
      commonRouteTF->setText(address);
      startCoord = coordinate;
      break;
    case common_route::PickedEnd::Destination:
      txtEndRoute->setText(address);
      endCoord = coordinate;
      break;
    case common_route::PickedEnd::None:
      break;
  }
}

void ModifyRouteVC::modeifyRoute() {
  using namespace common_route;
  // A refusal text means the name or address failed its check; the screen shows that text and
  // writes nothing.
  if (auto refusal = modifyRefusal(routeNameTF->text(), commonRouteTF->text())) {
    showAlert(*refusal, kConfirmButton);
    return;
  }
  // editedStart receives both the start picked during this visit (empty when none was picked) and
  // the route's stored start.
  const RowTexts row = modifiedRow(routeNameTF->text(), editedStart(startCoord, startCorrd),
                                   commonRouteTF->text(), currentUserId());
  // The row whose kId column equals routeID is rewritten. The screen closes only on success;
  // otherwise it stays open under the failure alert.
  if (DbFile::updateList(tables::kLocationTable, tables::kLocationColumns, row, tables::kId, routeID)) {
    dismissViewController(true);
  } else {
    showAlert(kModifyFailedMessage, kConfirmButton);
  }
}

void ModifyRouteVC::back() {
  using namespace common_route;
  // Ending editing first puts the keyboard away before the alert appears.
  view()->endEditing(true);
  auto alert =
      std::make_shared<ui::AlertView>(kBackAlertTitle, kBackAlertMessage, self<ui::AlertViewDelegate>(),
                                      kBackAlertDiscard, std::vector<std::string>{kBackAlertSave});
  alert->setTag(kBackAlertTag);
  alert->show();
}

void ModifyRouteVC::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
  // The tag limits this handler to the Back alert. Any answer other than Discard saves, so a
  // failed check leaves the screen open.
  if (alert.tag() != kBackAlertTag) return;
  if (common_route::backAnswer(buttonIndex) == common_route::BackAnswer::Discard) {
    dismissViewController(true);
  } else {
    modeifyRoute();
  }
}

}  // namespace tlvo
