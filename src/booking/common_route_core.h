#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/location/location.h"
#include "store/db_file.h"

namespace tlvo {

struct UsedRoute;

// What the saved-route screens decide: how a row of the route table becomes a UsedRoute, what
// the list does with a chosen row, which rows a delete applies to and what its result shows, what
// the two editors check and what they write.
namespace common_route {

// Texts the list shows.
inline constexpr const char* kEmptyListMessage = "没有查询到常用地址";
inline constexpr const char* kDeletedToast = "所选地址已删除";
inline constexpr const char* kDeleteFailedMessage = "删除失败";
inline constexpr const char* kNotLoggedInToast = "未登录不能添加常用路线";
inline constexpr const char* kConfirmButton = "确定";
inline constexpr const char* kDeleteButton = "删除";
inline constexpr const char* kDeleteSheetTitle = "删除地址";
inline constexpr const char* kCancelButton = "取消";
// The action sheet's destructive button is its first.
inline constexpr int kDeleteSheetDeleteIndex = 0;

// The picker's tags, and what each answer fills.
inline constexpr const char* kStartAddressTag = "chooseRoute_start_Address";
inline constexpr const char* kDestinationAddressTag = "chooseRoute_destination_Address";
enum class PickedEnd { Start, Destination, None };
PickedEnd pickedEnd(const std::string& tag);

// The add screen's texts.
inline constexpr const char* kAddNoNameMessage = "路线名称没有填写";
inline constexpr const char* kAddNoAddressMessage = "地址没有填写";
inline constexpr const char* kSavedMessage = "保存成功";
inline constexpr const char* kSavedButton = "OK";
inline constexpr int kSavedAlertTag = 100;
inline constexpr const char* kSaveFailedMessage = "保存失败";
// The edit screen's texts.
inline constexpr const char* kModifyNoNameMessage = "线路名称不能为空!";
inline constexpr const char* kModifyNoAddressMessage = "地址不能为空!";
inline constexpr const char* kModifyFailedMessage = "地址修改失败";
inline constexpr const char* kBackAlertTitle = "温馨提醒";
inline constexpr const char* kBackAlertMessage = "放弃本次修改?";
inline constexpr const char* kBackAlertDiscard = "放弃";  // index 0
inline constexpr const char* kBackAlertSave = "保存";     // index 1

// A row of the route table (ID first, then the eight columns) as a UsedRoute, by position:
// the id and owner_id as integers, the coordinates as single-precision numbers (the float's
// exact value), the texts as they are. A missing cell reads as the empty text.
std::shared_ptr<UsedRoute> routeFromRow(const ListRow& row);
// The list as read: absent or empty rows give no routes.
std::vector<std::shared_ptr<UsedRoute>> routesFromRows(const std::optional<std::vector<ListRow>>& rows);

// What choosing a row does, by the list's type: 1 manages (the editor opens), any other value
// chooses (the route goes to the delegate).
enum class RowChoice { Edit, Choose };
RowChoice rowChoice(int type);

// What the list hands its delegate for a route: the start cut to single precision, the start
// address; the end is always 0,0 with no address.
struct Choice {
  location::Coordinate2D start;
  std::string startAddress;
};
Choice choiceOf(const UsedRoute& route);

// The rows a delete of the route applies to: its id, owned by the current customer.
Condition deleteCondition(const UsedRoute& route, const std::string& userId);
// A delete that removed a row shows the toast and reads the list again; one that removed none
// (someone else's route) or failed shows the failure alert and leaves the list.
enum class DeleteOutcome { Deleted, Failed };
DeleteOutcome deleteOutcome(std::optional<int> removedRows);

// The editors' checks, in the order they run: the alert message, or nothing when the values may
// be saved. Adding refuses only empty texts (a name of spaces is accepted).
std::optional<std::string> addRefusal(const std::string& name, const std::string& address);
std::optional<std::string> modifyRefusal(const std::string& name, const std::string& address);

// "%f" of a coordinate part.
std::string coordinateText(double degrees);

// The eight texts the editors write, in the table's column order (store/local_tables.h).
using RowTexts = std::array<std::string, 8>;
// Added: the destination latitude "0", the rest of the destination empty.
RowTexts addedRow(const std::string& name, location::Coordinate2D start, const std::string& address,
                  const std::string& userId);
// Changed: the whole destination empty.
RowTexts modifiedRow(const std::string& name, location::Coordinate2D start, const std::string& address,
                     const std::string& userId);
// The start an edit writes: the one picked during the visit, else the stored one.
location::Coordinate2D editedStart(const std::optional<location::Coordinate2D>& picked,
                                   location::Coordinate2D stored);

// The edit screen's Back alert: whether its button saves (index 1) or discards (index 0).
enum class BackAnswer { Discard, Save };
BackAnswer backAnswer(int buttonIndex);

}  // namespace common_route
}  // namespace tlvo
