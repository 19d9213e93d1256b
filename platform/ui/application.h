#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/ui/open_url.h"
#include "platform/ui/view_controller.h"

namespace ui {

class Application;
class Window;

// Remote-notification types, combinable as a mask (badge | sound | alert = 7).
enum RemoteNotificationType : int {
  kRemoteNotificationTypeBadge = 1,
  kRemoteNotificationTypeSound = 2,
  kRemoteNotificationTypeAlert = 4,
};

struct UserNotificationSettings {
  int types = 0;
  bool operator==(const UserNotificationSettings&) const = default;
};

// The launch-options key under which a remote notification that started the app arrives.
inline constexpr char kLaunchOptionsRemoteNotificationKey[] = "LaunchOptionsRemoteNotification";
// The address that opens the app's page of the system settings.
inline constexpr char kOpenSettingsURLString[] = "app-settings:";

// The app's side of the application: launch, lifecycle, push registration, incoming
// notifications and URLs. Every callback has an empty default.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool applicationDidFinishLaunchingWithOptions(Application&,
                                                        const foundation::Value& /*launchOptions*/) {
    return true;
  }
  virtual void applicationWillResignActive(Application&) {}
  virtual void applicationDidEnterBackground(Application&) {}
  virtual void applicationWillEnterForeground(Application&) {}
  virtual void applicationDidBecomeActive(Application&) {}
  virtual void applicationWillTerminate(Application&) {}
  virtual void applicationDidRegisterUserNotificationSettings(Application&, const UserNotificationSettings&) {
  }
  // The token as raw bytes.
  virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(
      Application&, const std::string& /*deviceToken*/) {}
  virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(Application&,
                                                                           const std::string& /*error*/) {}
  virtual void applicationDidReceiveRemoteNotification(Application&, const foundation::Value& /*userInfo*/) {}
  // Another app opened one of this app's URLs. By default hands the URL to the older form.
  virtual bool applicationOpenURLSourceApplicationAnnotation(Application& app, const std::string& url,
                                                             const std::string& /*sourceApplication*/,
                                                             const foundation::Value& /*annotation*/) {
    return applicationHandleOpenURL(app, url);
  }
  virtual bool applicationHandleOpenURL(Application&, const std::string& /*url*/) { return false; }
};

// The one application object: its window, its delegate (held weakly; the process entry
// keeps it), and the device facilities that tests set up (system version, which URLs open,
// the push token).
class Application {
 public:
  static Application& shared();

  void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_.lock(); }
  std::shared_ptr<Window> keyWindow() const { return window_; }
  // The application's windows: the key window only.
  std::vector<std::shared_ptr<Window>> windows() const { return {window_}; }

  // What the platform does for the app (the shell and tests call these).
  // Launch: keeps the options, runs the delegate's launch callback, then becomes active.
  bool launch(const foundation::Value& launchOptions = foundation::Value::object());
  const foundation::Value& launchOptions() const { return launchOptions_; }
  void enterBackground();  // will resign active, did enter background
  void enterForeground();  // will enter foreground, did become active
  // Will terminate; then the preferences and the credential store are written and on the disk.
  void terminate();
  void receiveRemoteNotification(const foundation::Value& userInfo);
  // Another app opens url in this app.
  bool openURLFromApplication(const std::string& url, const std::string& sourceApplication,
                              const foundation::Value& annotation = nullptr);

  // URLs the app asks the system to open, through the one gate of open_url.h. What passes is
  // recorded in openedURLs and opens: "tel:" dials, "telprompt:" offers the call (Phone),
  // the rest leaves for the browser, the settings page or the other app. What the gate
  // refuses opens nothing and is logged without its query ("application.openURL.refused").
  bool openURL(const std::string& url);
  bool canOpenURL(const std::string& url) const;
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }

  // Push registration. The result reaches the delegate on a later turn of the main run loop:
  // the settings form reports the settings; registerForRemoteNotifications and the older
  // types form report the token (or the failure set by setRemoteNotificationFailure).
  void registerForRemoteNotificationTypes(int types);
  void registerUserNotificationSettings(const UserNotificationSettings& settings);
  void registerForRemoteNotifications();
  std::optional<int> registeredRemoteNotificationTypes() const { return registeredTypes_; }
  std::optional<UserNotificationSettings> currentUserNotificationSettings() const { return settings_; }
  bool isRegisteredForRemoteNotifications() const { return registeredRemote_; }
  void setRemoteNotificationDeviceToken(std::string tokenBytes);
  void setRemoteNotificationFailure(std::string error);

  int applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(int n) { badge_ = n; }
  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle style, bool animated = false) {
    (void)animated;
    statusBarStyle_ = style;
  }
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden, bool animated = false) {
    (void)animated;
    statusBarHidden_ = hidden;
  }

  // The device's system version text ("9.2" unless set).
  const std::string& systemVersion() const { return systemVersion_; }
  void setSystemVersion(std::string version) { systemVersion_ = std::move(version); }
  // The main bundle's information ("CFBundleShortVersionString", "CFBundleVersion", ...).
  foundation::Value infoValue(const std::string& key) const;
  void setInfoValue(const std::string& key, foundation::Value value);

  // Back to a fresh application (new window, no delegate, defaults) for the next test.
  void reset();

 private:
  Application();
  void deliverRegistration();
  URLCheck checkOpenable(const std::string& url) const;

  std::weak_ptr<ApplicationDelegate> delegate_;
  std::shared_ptr<Window> window_;
  foundation::Value launchOptions_;
  std::vector<std::string> openedURLs_;
  std::optional<int> registeredTypes_;
  std::optional<UserNotificationSettings> settings_;
  bool registeredRemote_ = false;
  std::string deviceToken_;
  std::optional<std::string> registrationFailure_;
  int badge_ = 0;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
  bool statusBarHidden_ = false;
  std::string systemVersion_;
  foundation::Value info_;
};

// The app's localized text for key, or the key itself when the table has no entry.
std::string localizedString(const std::string& key);
void setLocalizedStrings(std::map<std::string, std::string> table);

// Resets the whole UI layer between tests: application, screen registry, localized strings,
// notification hook, screen size and web-view loading.
void resetForTesting();

}  // namespace ui
