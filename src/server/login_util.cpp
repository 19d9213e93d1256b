#include "server/login_util.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "model/order.h"
#include "model/owner.h"
#include "model/walker_type.h"
#include "platform/foundation/paths.h"
#include "platform/foundation/preferences.h"
#include "platform/location/location_manager.h"
#include "platform/net/reachability.h"
#include "platform/services/backend_service.h"
#include "platform/ui/application.h"
#include "server/afn_helper.h"
#include "server/app_hooks.h"
#include "server/app_server_paths.h"
#include "server/app_texts.h"
#include "server/response_model.h"
#include "store/local_tables.h"
#include "store/tl_car_type_util.h"
#include "store/user_defaults_keys.h"

namespace tlvo {

namespace {

using foundation::Value;
using Keys = UserDefaultsKeys;

foundation::Preferences& preferences() {
  return foundation::Preferences::standard();
}

void hideLoadingView() {
  if (auto& hook = appHooks().hideLoadingView) hook();
}

void showAlert(LoginAlert alert) {
  if (auto& hook = appHooks().showAlert) hook(alert);
}

// An alert with an empty title, the message and the single button "OK"; nothing follows it.
void showFailureAlert(const std::string& message) {
  showAlert({"", message, ui::localizedString("OK"), {}});
}

// "<localized key> <name>", as the login and registration toasts read.
void showWelcomeToast(const std::string& key, const Value& name) {
  if (auto& hook = appHooks().showToast) hook(ui::localizedString(key) + " " + foundation::textOf(name));
}

// A login that did not succeed leaves the caller's screen as it is, without the overlay unless
// `keepOverlay`. A registration marks the customer logged in before its login runs, so
// "islogin" goes back to NO when that login left no customer id and token.
void loginFailed(bool keepOverlay = false) {
  if (!keepOverlay) hideLoadingView();
  auto& prefs = preferences();
  const bool signedIn =
      !prefs.objectForKey(Keys::kUserId).is_null() && !prefs.objectForKey(Keys::kUserToken).is_null();
  if (!signedIn && prefs.boolForKey(Keys::kIsLogin)) {
    prefs.setBoolForKey(false, Keys::kIsLogin);
    prefs.synchronize();
  }
}

// The device's push installation, under the customer id.
void saveInstallation() {
  auto installation = services::BackendService::currentInstallation();
  installation->setDeviceToken(preferences().stringForKey(Keys::kDeviceToken).value_or(""));
  installation->setObject(preferences().integerForKey(Keys::kUserId), "custom_id");
  installation->setObject("ios", "deviceType");
  installation->saveInBackground();
}

bool isCustomerId(const Value& id) {
  return id.is_number_integer() && id.get<std::int64_t>() >= 1;
}

// Stores the login; false, after the failure alert, when the reply names no customer: that is
// no login. The car types and the next screen follow: `fetchCarTypes` gets a hold on the order
// rows, which are written once it goes (or as soon as something reads them). It runs before the
// login is stored, so that the car-type request is on its way meanwhile; its reply comes on a later
// turn, when all of this is done.
bool loginSucceeded(const std::vector<MappedNode>& nodes, LocalTables::OrderRows orderRows,
                    const Value& params, const std::function<void(DbFile::Hold)>& fetchCarTypes) {
  auto owner = nodes.size() > 1 ? nodes[1].record<Owner>() : nullptr;
  // A customer id is a whole number from 1 on; the mapped id is absent when the reply's is no whole
  // number within 64 bits. Anything else names no customer.
  if (!owner || !isCustomerId(owner->id)) {
    showFailureAlert(LoginUtil::loginFailureText(std::nullopt));
    loginFailed();
    return false;
  }
  fetchCarTypes(LocalTables::storeLoginOrderRowsInBackground(std::move(orderRows)));
  showWelcomeToast("登陆成功", owner->name);
  LoginUtil::removeLoginInfo();

  auto& prefs = preferences();
  prefs.setObjectForKey(owner->token, Keys::kUserToken);
  prefs.setObjectForKey(owner->name, Keys::kName);
  prefs.setObjectForKey(owner->portrait, Keys::kPortrait);
  prefs.setObjectForKey(owner->phone, Keys::kPhoneNumber);
  prefs.setObjectForKey(foundation::valueAt(params, "password"), Keys::kPassword);
  prefs.setObjectForKey(owner->email, Keys::kEmail);
  prefs.setBoolForKey(true, Keys::kIsLogin);
  // The id as the integer it is, whatever form the reply wrote it in ("57", 57.0): every request
  // sends it back as its own decimal text.
  owner->ownerId = owner->id;
  prefs.setObjectForKey(owner->id, Keys::kUserId);
  prefs.synchronize();

  saveInstallation();
  return true;
}

// At a guest start, the secrets in the credential store that no stored login can use: the
// password (the phone number to log in with is gone, or there would be no guest start), and the
// token when no customer id is left to send with it.
void removeUnusableSecrets() {
  auto& prefs = preferences();
  prefs.removeObjectForKey(Keys::kPassword);
  if (prefs.objectForKey(Keys::kUserId).is_null()) prefs.removeObjectForKey(Keys::kUserToken);
  prefs.synchronize();
}

bool hasBoth(const Value& params, const char* a, const char* b) {
  return params.is_object() && params.contains(a) && params.contains(b);
}

// What the HTTP worker makes of a login reply: its orders and customer as records, and the orders'
// rows for the local table.
struct LoginReading {
  ResponseModel::MappedNodes nodes;
  LocalTables::OrderRows orderRows;
};

LoginReading readLogin(const AFNHelper::Result& reading) {
  LoginReading login;
  if (reading.error) return login;
  login.nodes = ResponseModel::mapNodes(reading.reply, {RecordClass::of<Order>(), RecordClass::of<Owner>()},
                                        {"orders", "owner"});
  if (login.nodes.succeeded && !login.nodes.nodes.empty())
    login.orderRows = LocalTables::loginOrderRows(login.nodes.nodes[0].records<Order>());
  return login;
}

}  // namespace

void LoginUtil::removeLoginInfo() {
  auto& prefs = preferences();
  for (const char* key :
       {Keys::kPhoneNumber, Keys::kPassword, Keys::kPortrait, Keys::kUserToken, Keys::kUserId, Keys::kEmail})
    prefs.removeObjectForKey(key);
  prefs.setBoolForKey(false, Keys::kIsLogin);
  prefs.synchronize();
}

void LoginUtil::loginWithParamAndFromView(const Value& params,
                                          const std::shared_ptr<ui::ViewController>& fromView) {
  login(params, fromView, false);
}

void LoginUtil::autoLoginWithParamAndFromView(const Value& params,
                                              const std::shared_ptr<ui::ViewController>& fromView) {
  login(params, fromView, true);
}

void LoginUtil::guestStart() {
  LocalTables::createWalkerTypesTable();
  // The next screen becomes the window's root beneath the overlay, so the guest start takes the
  // overlay down once its car-type request has ended. The splash is no place to stay: a failed
  // reply goes on to the home map too, which then has no car types.
  loadCarTypesThenSwitch(hideLoadingView, true);
}

// The screen the login came from plays no part: the car types and the switch that follow are the
// same from anywhere.
void LoginUtil::login(const Value& params, const std::shared_ptr<ui::ViewController>&, bool automatic) {
  // The file is checked on the store worker, before the drop of the caches and everything after it.
  // Once the check's result is back the person hears of the home's folders that were found to be
  // something else and made anew (each told once, at the launch that made it), and of lost routes.
  if (automatic) {
    LocalTables::rebuildIfUnreadableInBackground(
        [setAside = foundation::Paths::takeFoldersSetAside()](LocalTables::Rebuild rebuild) {
          for (const std::string& folder : setAside) {
            if (folder == "Documents") showFailureAlert(kLocalDataLostText);
            if (folder == "Library") showFailureAlert(kLoginDataLostText);
          }
          if (rebuild == LocalTables::Rebuild::RoutesLost) showFailureAlert(kLocalDataLostText);
        });
  }
  LocalTables::dropLoginCachesInBackground();
  if (!hasBoth(params, "phone", "password")) {
    // A launch whose stored phone or password is gone (the credential file lost or damaged) while
    // the preferences still say signed in: what is left of that login goes, as at sign-out, so the
    // screens do not offer a customer whose every request would fail. Damaged preferences say
    // nothing of a login, but the password and token may still be in the credential store: what
    // no stored login can use goes as well.
    if (automatic) {
      if (preferences().boolForKey(Keys::kIsLogin))
        removeLoginInfo();
      else
        removeUnusableSecrets();
    }
    guestStart();
    return;
  }
  const bool startedOnline = net::Reachability::shared().isReachable();
  AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataMappingWithBlock<LoginReading>(
      AppServerPath::kLogin, params, readLogin,
      [params, automatic, startedOnline](const Value&, const std::optional<RequestError>& error,
                                         LoginReading& login) {
        if (error) {
          // The helper has shown its failure overlay. A login started offline keeps the overlay
          // that asks the person to restart; otherwise the overlay must not stay up.
          loginFailed(!startedOnline);
          return;
        }
        bool refused = false;
        ResponseModel::deliverNodes(
            login.nodes,
            [&](const std::vector<MappedNode>& nodes) {
              // The car types the next screen reads are written before the order rows, which go once
              // the car-type request has ended. From the splash, lost car types still go on to the
              // home map.
              refused = !loginSucceeded(nodes, std::move(login.orderRows), params, [&](DbFile::Hold rows) {
                loadCarTypesThenSwitch([rows = std::move(rows)]() mutable { rows.reset(); }, automatic);
              });
              if (refused) return;
              hideLoadingView();
            },
            [&](const ErrorText& failure) {
              showFailureAlert(loginFailureText(failure));
              loginFailed();
              refused = true;
            });
        // A stored login the server refuses would be refused at every launch: it goes, and the
        // start goes on as a guest's.
        if (refused && automatic) {
          removeLoginInfo();
          guestStart();
        }
      });
}

void LoginUtil::registerOwnerWithParamAndFromView(const Value& params,
                                                  const std::shared_ptr<ui::ViewController>& fromView) {
  std::weak_ptr<ui::ViewController> weakView = fromView;
  AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(
      AppServerPath::kRegister, params,
      [params, weakView](const Value& reply, const std::optional<RequestError>& error) {
        hideLoadingView();
        if (error) return;
        ResponseModel::initWithAttributesAndRequestSuccessBlockAndRequestErrorBlock(
            reply,
            [&](const Value&) {
              // The reply names the customer when it can; otherwise the name that was entered.
              Value name = foundation::valueAt(reply, "name");
              if (name.is_null()) name = foundation::valueAt(params, "name");
              showWelcomeToast("注册成功", name);
              removeLoginInfo();
              preferences().setBoolForKey(true, Keys::kIsLogin);
              loginWithParamAndFromView(
                  loginParams(foundation::valueAt(params, "phone"), foundation::valueAt(params, "password")),
                  weakView.lock());
            },
            [&](const ErrorText& failure) { showFailureAlert(registerFailureText(failure)); });
      });
}

void LoginUtil::updateProfileParamAndFromView(const Value& params,
                                              const std::shared_ptr<ui::ViewController>&) {
  AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(
      AppServerPath::kUpdateProfile, params,
      [params](const Value& reply, const std::optional<RequestError>& error) {
        if (error) return;
        ResponseModel::initWithAttributesAndRequestSuccessBlockAndRequestErrorBlock(
            reply,
            [&](const Value&) {
              auto& prefs = preferences();
              prefs.setObjectForKey(foundation::valueAt(params, "phone"), Keys::kPhone);
              prefs.setObjectForKey(foundation::valueAt(params, "name"), Keys::kName);
              prefs.setObjectForKey(foundation::valueAt(params, "email"), Keys::kEmail);
              prefs.setObjectForKey(foundation::valueAt(params, "portrait"), Keys::kPortrait);
              prefs.setBoolForKey(true, Keys::kIsLogin);
            },
            [&](const ErrorText& failure) { showFailureAlert(updateProfileFailureText(failure)); });
      });
}

void LoginUtil::getWalkerTypefromVC(const std::shared_ptr<ui::ViewController>&) {
  loadCarTypesThenSwitch(nullptr, false);
}

void LoginUtil::getWalkerTypesWithSuccessBlockAndErrorBlock(WalkerTypesBlock success, ErrorBlock failure) {
  fetchCarTypes(std::move(success), std::move(failure), nullptr);
}

void LoginUtil::loadCarTypesThenSwitch(std::function<void()> ended, bool switchOnFailure) {
  auto switched = std::make_shared<bool>(false);
  fetchCarTypes(
      [switched](const std::vector<std::shared_ptr<WalkerType>>& types) {
        // The table is written on the store worker: the next screen is not kept waiting for the
        // disk. The screens of this run take the car types of the reply, read as the table would
        // give them back, so a store that cannot write (a full disk) still leaves them to them.
        if (!types.empty()) {
          LocalTables::storeCarTypesInBackground(types);
          if (auto& setCarTypes = appHooks().setCarTypes) {
            std::vector<ListRow> rows;
            for (const auto& type : types) {
              if (!type) continue;
              rows.push_back({""});
              auto texts = LocalTables::walkerTypeRow(*type);
              rows.back().insert(rows.back().end(), texts.begin(), texts.end());
            }
            setCarTypes(carTypesFromRows(rows));
          }
        }
        *switched = true;
        switchTODifferentPage();
      },
      [](const ErrorText&) {},
      [switched, switchOnFailure, ended = std::move(ended)] {
        if (switchOnFailure && !*switched) switchTODifferentPage();
        if (ended) ended();
      });
}

void LoginUtil::fetchCarTypes(WalkerTypesBlock success, ErrorBlock failure, std::function<void()> ended) {
  double latitude = 0, longitude = 0;
  if (location::LocationManager::locationServicesEnabled()) {
    auto manager = location::LocationManager::create();
    manager->setDistanceFilter(200);
    manager->setDesiredAccuracy(location::kLocationAccuracyBest);
    manager->startUpdatingLocation();
    if (auto last = manager->location()) {
      latitude = last->coordinate().latitude;
      longitude = last->coordinate().longitude;
    }
    manager->stopUpdatingLocation();
  } else {
    showAlert({"", AppTexts::kLocationOff, "OK", {}, true});
  }
  auto& prefs = preferences();
  prefs.setFloatForKey(static_cast<float>(latitude), Keys::kLatitudeNow);
  prefs.setFloatForKey(static_cast<float>(longitude), Keys::kLongitudeNow);

  if (!net::Reachability::shared().isReachable()) {
    showAlert({AppTexts::kOfflineTitle, AppTexts::kOffline, std::nullopt, {"OK"}});
    return;
  }
  Value params = {{"longitude", prefs.objectForKey(Keys::kLongitudeNow)},
                  {"latitude", prefs.objectForKey(Keys::kLatitudeNow)}};
  AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(
      AppServerPath::kWalkerTypes, params,
      [success = std::move(success), failure = std::move(failure), ended = std::move(ended)](
          const Value& reply, const std::optional<RequestError>& error) {
        if (error) {
          if (ended) ended();
          return;
        }
        ResponseModel::
            initWithAttributesAndObjClsArrayAndObjectNamesAndRequestSuccessBlockAndRequestErrorBlock(
                reply, {RecordClass::of<WalkerType>()}, {"walker_types"},
                [&](const std::vector<MappedNode>& nodes) {
                  if (success)
                    success(nodes.empty() ? std::vector<std::shared_ptr<WalkerType>>{}
                                          : nodes[0].records<WalkerType>());
                },
                [&](const ErrorText& text) {
                  if (failure) failure(text);
                });
        if (ended) ended();
      });
}

void LoginUtil::switchTODifferentPage() {
  if (auto& hook = appHooks().switchAfterLogin) hook();
}

void LoginUtil::jumpToSuccessfromView(const std::shared_ptr<ui::ViewController>&) {
  if (auto& hook = appHooks().pushHomeMap) hook();
}

bool LoginUtil::orderQueey() {
  hideLoadingView();
  return false;
}

bool LoginUtil::createDB() {
  std::vector<ColumnDef> columns;
  for (SqlName name : tables::kLocationColumns) columns.push_back({name, ColumnType::Untyped});
  return DbFile::createList(tables::kLocationTable, columns);
}

Value LoginUtil::loginParams(const Value& phone, const Value& password) {
  return {{"phone", phone}, {"password", password}, {"device_type", "ios"}};
}

std::string LoginUtil::loginFailureText(const ErrorText& error) {
  if (error == ServerErrorCode::kWrongPassword) return "密码错误，请重新输入";
  if (error == ServerErrorCode::kNoSuchLoginName) return "这个登陆名不存在！";
  return "登陆失败！";
}

std::string LoginUtil::registerFailureText(const ErrorText& error) {
  if (error == ServerErrorCode::kWrongVerifyCode) return AppTexts::kWrongVerifyCode;
  if (error == ServerErrorCode::kPhoneRegistered) return "当前手机号码已被注册!";
  return "注册不成功！";
}

std::string LoginUtil::updateProfileFailureText(const ErrorText& error) {
  if (error == ServerErrorCode::kWrongVerifyCode) return AppTexts::kWrongVerifyCode;
  return "修改不成功！";
}

}  // namespace tlvo
