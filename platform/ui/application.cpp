/*
 * The shared application object: it runs the delegate's lifecycle callbacks, passes outgoing URLs
 * through the open_url gate, and posts push-registration results to the main run loop.
 * Registration results copy the token and failure at call time, but the delegate is looked up only
 * when the posted task runs. reset restores every default between tests, and resetForTesting
 * resets the application together with the screen registry, strings, notification hook, screen
 * size and web-view loading.
 */
#include "platform/ui/application.h"

#include "platform/foundation/paths.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/run_loop.h"
#include "platform/services/call_log.h"
#include "platform/ui/notifications.h"
#include "platform/ui/open_url.h"
#include "platform/ui/phone.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/views.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

// A function-local static, so the table exists on first use; localizedString, setLocalizedStrings
// and resetForTesting all share it.
std::map<std::string, std::string>& localizedTable() {
  static std::map<std::string, std::string> table;
  return table;
}

// A fixed 32-byte token, unless a test sets another.
std::string defaultToken() {
  // Builds the same bytes on every call, so each reset brings back an identical token until
  // setRemoteNotificationDeviceToken replaces it.
  std::string token;
  for (int i = 0; i < 32; ++i) token.push_back(static_cast<char>(0xA0 + i));
  return token;
}

}  // namespace

Application& Application::shared() {
  static Application app;
  return app;
}

Application::Application() {
  // The constructor runs reset, so a fresh application and a reset one start from the same state.
  reset();
}

void Application::reset() {
  delegate_.reset();
  // The window takes the current screen bounds, which is why resetForTesting sets the bounds
  // before it calls reset.
  window_ = std::make_shared<Window>(screenBounds());
  launchOptions_ = foundation::Value::object();
  openedURLs_.clear();
  registeredTypes_.reset();
  settings_.reset();
  registeredRemote_ = false;
  deviceToken_ = defaultToken();
  registrationFailure_.reset();
  badge_ = 0;
  statusBarStyle_ = StatusBarStyle::Default;
  statusBarHidden_ = false;
  systemVersion_ = "9.2";
  info_ = {{"CFBundleShortVersionString", "1.0"}, {"CFBundleVersion", "1"}};
}

bool Application::launch(const foundation::Value& launchOptions) {
  launchOptions_ = launchOptions;
  bool result = true;
  // The delegate is locked once, so it stays alive for both callbacks; with no live delegate,
  // launch returns true and nothing is called.
  if (auto d = delegate()) {
    result = d->applicationDidFinishLaunchingWithOptions(*this, launchOptions_);
    d->applicationDidBecomeActive(*this);
  }
  return result;
}

void Application::enterBackground() {
  if (auto d = delegate()) {
    d->applicationWillResignActive(*this);
    d->applicationDidEnterBackground(*this);
  }
}

void Application::enterForeground() {
  if (auto d = delegate()) {
    d->applicationWillEnterForeground(*this);
    d->applicationDidBecomeActive(*this);
  }
}

void Application::terminate() {
  // The delegate hears will-terminate before the synchronize, so preferences it writes in that
  // callback still reach the disk.
  if (auto d = delegate()) d->applicationWillTerminate(*this);
  // What the platform keeps for the app is on the disk before the process ends.
  foundation::Preferences::standard().synchronize();
  foundation::waitForFileFlushes();
}

void Application::receiveRemoteNotification(const foundation::Value& userInfo) {
  if (auto d = delegate()) d->applicationDidReceiveRemoteNotification(*this, userInfo);
}

bool Application::openURLFromApplication(const std::string& url, const std::string& sourceApplication,
                                         const foundation::Value& annotation) {
  auto d = delegate();
  // False when no delegate is set or it has gone away.
  return d && d->applicationOpenURLSourceApplicationAnnotation(*this, url, sourceApplication, annotation);
}

URLCheck Application::checkOpenable(const std::string& url) const {
  auto check = checkURL(url);
  // The settings page has an address from system 8 on.
  if (check.kind == URLCheck::Kind::Settings && foundation::leadingNumber(systemVersion_) < 8) return {};
  return check;
}

bool Application::canOpenURL(const std::string& url) const {
  return checkOpenable(url).kind != URLCheck::Kind::Refused;
}

bool Application::openURL(const std::string& url) {
  auto check = checkOpenable(url);
  if (check.kind == URLCheck::Kind::Refused) {
    // Only the URL without its query goes into the log.
    services::CallLog::shared().record("application.openURL.refused", {"url=" + urlWithoutQuery(url)});
    return false;
  }
  // Every URL that is not refused is recorded; of those, only Call and CallPrompt act here.
  openedURLs_.push_back(url);
  if (check.kind == URLCheck::Kind::Call) Phone::dial(check.number);
  if (check.kind == URLCheck::Kind::CallPrompt) Phone::offerCall(check.number);
  return true;
}

void Application::registerForRemoteNotificationTypes(int types) {
  registeredTypes_ = types;
  deliverRegistration();
}

void Application::registerUserNotificationSettings(const UserNotificationSettings& settings) {
  settings_ = settings;
  // Posted, so the delegate hears on a later turn; the delegate is resolved when the task runs, so
  // one set after this call still hears.
  foundation::RunLoop::main().post([this, settings] {
    if (auto d = delegate()) d->applicationDidRegisterUserNotificationSettings(*this, settings);
  });
}

void Application::registerForRemoteNotifications() {
  registeredRemote_ = true;
  deliverRegistration();
}

void Application::deliverRegistration() {
  // Copies are taken now, so a later token or failure change does not alter a result that is
  // already posted.
  auto token = deviceToken_;
  auto failure = registrationFailure_;
  foundation::RunLoop::main().post([this, token, failure] {
    auto d = delegate();
    if (!d) return;
    // A pending failure wins over the token.
    if (failure)
      d->applicationDidFailToRegisterForRemoteNotificationsWithError(*this, *failure);
    else
      d->applicationDidRegisterForRemoteNotificationsWithDeviceToken(*this, token);
  });
}

void Application::setRemoteNotificationDeviceToken(std::string tokenBytes) {
  deviceToken_ = std::move(tokenBytes);
  // Setting a token clears the failure; setting a failure leaves the old token in place, though
  // the failure still takes precedence.
  registrationFailure_.reset();
}

void Application::setRemoteNotificationFailure(std::string error) {
  registrationFailure_ = std::move(error);
}

foundation::Value Application::infoValue(const std::string& key) const {
  return foundation::valueAt(info_, key);
}

void Application::setInfoValue(const std::string& key, foundation::Value value) {
  info_[key] = std::move(value);
}

std::string localizedString(const std::string& key) {
  auto& table = localizedTable();
  auto it = table.find(key);
  // An unknown key comes back unchanged.
  return it == table.end() ? key : it->second;
}

void setLocalizedStrings(std::map<std::string, std::string> table) {
  localizedTable() = std::move(table);
}

void resetForTesting() {
  // The bounds are set first so that the application's new window is built at 320 by 568.
  setScreenBounds(Rect(0, 0, 320, 568));
  Application::shared().reset();
  ScreenRegistry::shared().reset();
  localizedTable().clear();
  setNotificationHook(nullptr);
  WebView::setLoadsFinishByThemselves(true);
}

}  // namespace ui
