#include "platform/services/backend_service.h"

#include <mutex>

#include "platform/services/call_log.h"

namespace services {

namespace {

std::mutex installationMutex;
std::shared_ptr<Installation> installation;

}  // namespace

void Installation::setDeviceToken(const std::string& token) {
  deviceToken_ = token;
}

void Installation::setObject(const foundation::Value& value, const std::string& key) {
  fields_[key] = value;
}

void Installation::saveInBackground() {
  std::vector<std::string> args = {"deviceToken=" + masked(deviceToken_)};
  for (const auto& [key, value] : fields_.items()) args.push_back(key + "=" + foundation::textOf(value));
  CallLog::shared().record("backend.installation.saveInBackground", std::move(args));
}

void BackendService::setApplicationId(const std::string& applicationId, const std::string& clientKey) {
  CallLog::shared().record("backend.setApplicationId",
                           {"applicationId=" + applicationId, "clientKey=" + masked(clientKey)});
}

std::shared_ptr<Installation> BackendService::currentInstallation() {
  std::lock_guard lock(installationMutex);
  if (!installation) installation = std::make_shared<Installation>();
  return installation;
}

void BackendService::reset() {
  std::lock_guard lock(installationMutex);
  installation.reset();
}

}  // namespace services
