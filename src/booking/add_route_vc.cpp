/*
 * A screen for a new saved route: viewDidLoad builds a name field and an address field that opens
 * the map picker, and the picker's answer fills the address and the start point. addRoute checks
 * both fields, writes one row to the location table and reports the outcome in an alert; only the
 * saved alert, known by its tag, closes the screen.
 */
#include "booking/add_route_vc.h"

#include "booking/common_route_core.h"
#include "store/local_tables.h"

namespace tlvo {

void AddRouteVC::viewDidLoad() {
  buildBar("添加常用路线");
  createRouteNameTF = addField("createRouteNameTF", "路线名称", 0);
  // Only the name field carries kEditableTag; the address field opens the picker instead.
  createRouteNameTF->setTag(kEditableTag);
  createCommonRouteTF = addField("createCommonRouteTF", "地址", 1);
  opensPicker(*createCommonRouteTF);
  // Focus goes to the name field, so the keyboard is up when the screen appears.
  createRouteNameTF->becomeFirstResponder();
}

void AddRouteVC::searchAddressInMapWithCoordinateAndAddressAndTag(location::Coordinate2D coordinate,
                                                                  const std::string& address,
                                                                  const std::string& tag) {
  // The tag tells which end the picker was choosing for; an unknown tag changes nothing.
  switch (common_route::pickedEnd(tag)) {
    case common_route::PickedEnd::Start:
      createCommonRouteTF->setText(address);
      startCoord = coordinate;
      break;
    case common_route::PickedEnd::Destination:
      endCoord = coordinate;
      break;
    case common_route::PickedEnd::None:
      break;
  }
}

void AddRouteVC::addRoute() {
  using namespace common_route;
  // A refusal from addRefusal, made from the two fields as they are, is shown, and nothing is
  // written.
  if (auto refusal = addRefusal(createRouteNameTF->text(), createCommonRouteTF->text())) {
    showAlert(*refusal, kConfirmButton);
    return;
  }
  // The row holds the start point only; endCoord is no part of it.
  const RowTexts row =
      addedRow(createRouteNameTF->text(), startCoord, createCommonRouteTF->text(), currentUserId());
  if (DbFile::insertList(tables::kLocationTable, tables::kLocationColumns, row)) {
    showAlert(kSavedMessage, kSavedButton, kSavedAlertTag);
  } else {
    showAlert(kSaveFailedMessage, kConfirmButton);
  }
}

void AddRouteVC::alertViewClickedButtonAtIndex(ui::AlertView& alert, int) {
  // Only the saved alert closes the screen; the other alerts just go away.
  if (alert.tag() == common_route::kSavedAlertTag) dismissViewController(true);
}

void AddRouteVC::back() {
  // Editing ends first, so the keyboard leaves together with the screen.
  view()->endEditing(true);
  dismissViewController(true);
}

}  // namespace tlvo
