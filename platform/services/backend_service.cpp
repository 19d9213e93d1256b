/*
 * Keeps one process-wide Installation, and the application id and client key from
 * setApplicationId, in file-level statics guarded by installationMutex. An Installation collects a
 * device token and keyed fields. saveInBackground records them with the token masked and, when the
 * installation URL setting is set, sends them as a JSON POST with the credentials as headers.
 * reset clears all three statics.
 */
#include "platform/services/backend_service.h"

#include <mutex>
#include <utility>

#include "platform/foundation/settings.h"
#include "platform/net/http_client.h"
#include "platform/services/call_log.h"

namespace services {

const char* const kInstallationUrlSetting = "backend.installation_url";
const char* const kApplicationIdHeader = "X-Backend-Application-Id";
const char* const kClientKeyHeader = "X-Backend-Client-Key";

namespace {

std::mutex installationMutex;  // guards the installation and the set-up
std::shared_ptr<Installation> installation;
std::string setUpApplicationId;
std::string setUpClientKey;

}  // namespace

void Installation::setDeviceToken(const std::string& token) {
  // Stored as given; it reaches the log only through masked().
  deviceToken_ = token;
}

void Installation::setObject(const foundation::Value& value, const std::string& key) {
  // Setting a key again replaces its earlier value.
  fields_[key] = value;
}

void Installation::saveInBackground() {
  std::vector<std::string> args = {"deviceToken=" + masked(deviceToken_)};
  for (const auto& [key, value] : fields_.items()) args.push_back(key + "=" + foundation::textOf(value));
  CallLog::shared().record("backend.installation.saveInBackground", std::move(args));

  std::string url = foundation::Settings::shared().text(kInstallationUrlSetting);
  // With no URL, the call ends after recording and sends nothing.
  if (url.empty()) return;
  foundation::Value body = fields_;
  // Set after the fields are copied, so a field named "deviceToken" is overridden by the token.
  body["deviceToken"] = deviceToken_;
  net::HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.contentType = "application/json";
  request.body = body.dump();
  {
    // Only the credentials are read under the lock; the fields belong to this object.
    std::lock_guard lock(installationMutex);
    for (const auto& [name, value] :
         {std::pair{kApplicationIdHeader, setUpApplicationId}, std::pair{kClientKeyHeader, setUpClientKey}}) {
      if (!value.empty()) request.headers.emplace_back(name, value);  // not set up: not sent
    }
  }
  // A null callback: the request is sent and its reply is not looked at.
  net::HttpClient::shared().send(std::move(request), nullptr);
}

void BackendService::setApplicationId(const std::string& applicationId, const std::string& clientKey) {
  CallLog::shared().record("backend.setApplicationId",
                           {"applicationId=" + applicationId, "clientKey=" + masked(clientKey)});
  std::lock_guard lock(installationMutex);
  // Later saves carry these values; requests already sent keep the ones they had.
  setUpApplicationId = applicationId;
  setUpClientKey = clientKey;
}

std::shared_ptr<Installation> BackendService::currentInstallation() {
  std::lock_guard lock(installationMutex);
  // Created on first use; every caller gets the same pointer until reset().
  if (!installation) installation = std::make_shared<Installation>();
  return installation;
}

void BackendService::reset() {
  std::lock_guard lock(installationMutex);
  // Holders of the old pointer keep their object; the next currentInstallation() makes a new one.
  installation.reset();
  setUpApplicationId.clear();
  setUpClientKey.clear();
}

}  // namespace services
