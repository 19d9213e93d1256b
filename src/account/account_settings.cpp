/*
 * Registers the account settings' defaults with foundation::Settings and reads each value back
 * with the same built-in default as fallback. A read therefore gives a value whether or not
 * registerDefaults has run.
 */
#include "account/account_settings.h"

#include "platform/foundation/settings.h"
#include "platform/services/cloud_storage_uploader.h"

namespace tlvo {

namespace {

constexpr const char* kDefaultHotline = "4000000000";
constexpr const char* kDefaultWebsite = "https://www.taluvo.example/";
constexpr const char* kDefaultUploadToken =
    "placeholder-access-key:placeholder-upload-signature:placeholder-upload-policy";
constexpr const char* kDefaultStorageBaseUrl = "http://127.0.0.1/storage/";

// Each getter passes its own constant as the fallback, the same one registerDefaults registers.
std::string text(const char* key, const char* fallback) {
  return foundation::Settings::shared().text(key, fallback);
}

}  // namespace

void AccountSettings::registerDefaults() {
  auto& settings = foundation::Settings::shared();
  settings.registerDefault(kHotline, kDefaultHotline);
  settings.registerDefault(kWebsite, kDefaultWebsite);
  settings.registerDefault(kUploadToken, kDefaultUploadToken, true);
  settings.registerDefault(kStorageBaseUrl, kDefaultStorageBaseUrl);
  // The uploader's defaults are registered here too, so the one call from registerAccountScreens
  // also covers the upload.
  services::CloudStorageUploader::registerDefaults();
}

std::string AccountSettings::hotline() {
  return text(kHotline, kDefaultHotline);
}

std::string AccountSettings::website() {
  return text(kWebsite, kDefaultWebsite);
}

std::string AccountSettings::uploadToken() {
  return text(kUploadToken, kDefaultUploadToken);
}

std::string AccountSettings::storageBaseUrl() {
  return text(kStorageBaseUrl, kDefaultStorageBaseUrl);
}

}  // namespace tlvo
