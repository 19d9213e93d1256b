#pragma once

#include <memory>
#include <string>

#include "platform/foundation/value.h"

namespace services {

// Where installations are sent; empty (the default): they are only recorded.
extern const char* const kInstallationUrlSetting;  // "backend.installation_url"
// The headers an installation carries the set-up's application id and client key in.
extern const char* const kApplicationIdHeader;  // "X-Backend-Application-Id"
extern const char* const kClientKeyHeader;      // "X-Backend-Client-Key"

// This device's push installation on the backend service. Main thread only.
class Installation {
 public:
  void setDeviceToken(const std::string& token);
  void setObject(const foundation::Value& value, const std::string& key);
  // Records "backend.installation.saveInBackground" with the device token masked and the
  // fields in key order ("custom_id=42", "deviceType=ios"). When the setting
  // "backend.installation_url" is set, also POSTs the installation there as JSON
  // {"deviceToken": token, <fields>}, with the application id and client key of the set-up
  // (BackendService::setApplicationId) in their headers; nothing is awaited and the reply is ignored.
  void saveInBackground();

  const std::string& deviceToken() const { return deviceToken_; }
  foundation::Value object(const std::string& key) const { return foundation::valueAt(fields_, key); }

 private:
  std::string deviceToken_;
  foundation::Value fields_ = foundation::Value::object();
};

// Stand-in for the backend-service client: set-up at launch, and the push installation the
// login saves. Records "backend.*"; the client key and device token are recorded masked.
class BackendService {
 public:
  // Keeps the application id and client key the installations are sent with.
  static void setApplicationId(const std::string& applicationId, const std::string& clientKey);
  // The same installation for the whole process (until reset()).
  static std::shared_ptr<Installation> currentInstallation();
  // Forgets the installation and the set-up (tests).
  static void reset();
};

}  // namespace services
