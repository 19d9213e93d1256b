#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/ui/view_controller.h"
#include "server/server_error_code.h"

namespace tlvo {

struct WalkerType;

// The login flow: the account requests, the stored login state and the screen that follows a
// login. Class-level operations only; the state lives in the preferences (UserDefaultsKeys) and
// the local tables. Main thread only; every reply is handled on a later turn of the main loop. Its
// overlays, alerts, toasts and navigation go through the app's hooks (server/app_hooks.h).
class LoginUtil {
 public:
  // Local logout: removes "phoneNumber", "password", "portrait", "usertoken", "userid" and
  // "email" (keeps "name"), sets "islogin" to NO and synchronizes.
  static void removeLoginInfo();

  // Drops the order and car-type caches, then logs in with the dictionary when it holds both
  // "phone" and "password", or starts as a guest (car types only; a failed car-type reply still
  // goes on to the home map, whose car types are then empty). The screen is handed on to the
  // car-type fetch. A refused login (the server answered with a failure, or named no customer: a
  // customer id is a whole number from 1 to 2^63 - 1, "userid" holds it as that integer) alerts
  // and hides the loading overlay; a login lost in transport hides it only when the login
  // started online. When a failed login leaves no customer id and token behind, "islogin" goes
  // back to NO.
  static void loginWithParamAndFromView(const foundation::Value& params,
                                        const std::shared_ptr<ui::ViewController>& fromView);
  // The parameters of a login with this phone and password: {"phone", "password", "device_type":
  // "ios"}. The splash's automatic login and the registration's follow-up send them as they are;
  // the login screen adds "version".
  static foundation::Value loginParams(const foundation::Value& phone, const foundation::Value& password);

  // The splash's automatic login with the stored phone and password: as above, and the splash
  // is never left standing: a stored login the server refuses is removed (as removeLoginInfo
  // does) after its alert, and the start goes on as a guest start; after a login, a failed
  // car-type reply goes on to the home map too. A login lost in transport keeps the stored login.
  // A start without both a stored phone and password is a guest start: the password goes from the
  // credential store, and the token too when no customer id is stored (damaged preferences leave
  // them behind otherwise).
  static void autoLoginWithParamAndFromView(const foundation::Value& params,
                                            const std::shared_ptr<ui::ViewController>& fromView);
  // "owner/register", then a login with the registration's phone and password.
  static void registerOwnerWithParamAndFromView(const foundation::Value& params,
                                                const std::shared_ptr<ui::ViewController>& fromView);
  // "/owner/update-profile"; on success stores "phone", "name", "email", "portrait" of the
  // dictionary (an absent value removes the key) and "islogin" YES.
  static void updateProfileParamAndFromView(const foundation::Value& params,
                                            const std::shared_ptr<ui::ViewController>& fromView);

  // Fetches the car types; a non-empty list replaces the rows of walkerTypesTable. Any success
  // then opens the next screen (switchTODifferentPage); a failure changes nothing.
  static void getWalkerTypefromVC(const std::shared_ptr<ui::ViewController>& fromView);

  using WalkerTypesBlock = std::function<void(const std::vector<std::shared_ptr<WalkerType>>& types)>;
  using ErrorBlock = std::function<void(const ErrorText& error)>;
  // "owner/walker-types" at the device's last known position (0,0 without one), stored first
  // under "latitude_now"/"longitude_now". Offline: an alert and no callback. A failed transport
  // calls neither callback.
  static void getWalkerTypesWithSuccessBlockAndErrorBlock(WalkerTypesBlock success, ErrorBlock failure);

  // The screen after a login (the app's hook `switchAfterLogin`), by the shell's
  // strCurrentVC_name: "estimateCostVC" pops the main stack to its screen at index 2,
  // "TaxiInfoViewController" to index 1; anything else, or a stack too short for that pop, makes
  // the home map the root.
  static void switchTODifferentPage();

  // Kept with the class; nothing calls them.
  // Pushes the home map ("OrderMapStoryboard" / "orderMapVC") on the main stack, animated (the
  // app's hook `pushHomeMap`).
  static void jumpToSuccessfromView(const std::shared_ptr<ui::ViewController>& fromView);
  // Hides the loading overlay; false.
  static bool orderQueey();
  // Creates locationTable with its 8 columns, declared without a type.
  static bool createDB();

  // The alert texts of failed replies, by failure text.
  static std::string loginFailureText(const ErrorText& error);
  static std::string registerFailureText(const ErrorText& error);
  static std::string updateProfileFailureText(const ErrorText& error);

  // The screen names switchTODifferentPage returns to.
  static constexpr const char* kEstimateScreenName = "estimateCostVC";
  static constexpr const char* kTaxiFormScreenName = "TaxiInfoViewController";

  // The alert of a launch that found the local file unreadable and began a new one, its saved
  // routes lost with it (the car types and orders come from the server again).
  // Told too when the launch found the Documents folder something else (a plain file) and made it
  // anew: the file went with it.
  static constexpr const char* kLocalDataLostText = "本地数据已损坏，常用路线未能恢复";
  // The alert of a launch that found the Library folder something else and made it anew: the
  // preferences and the stored login went with it.
  static constexpr const char* kLoginDataLostText = "本地数据已损坏，登录信息未能恢复";

 private:
  // The car types into walkerTypesTable, then the next screen; `ended` (when set) runs once the
  // request has ended, answered or not. With `switchOnFailure` a failed reply also goes on.
  static void loadCarTypesThenSwitch(std::function<void()> ended, bool switchOnFailure);
  static void fetchCarTypes(WalkerTypesBlock success, ErrorBlock failure, std::function<void()> ended);
  static void login(const foundation::Value& params, const std::shared_ptr<ui::ViewController>& fromView,
                    bool automatic);
  static void guestStart();
};

}  // namespace tlvo
