#pragma once

#include <string>

namespace tlvo {

// The account screens' deployment values, each a setting (defaults registered by
// registerDefaults(), pointing at a local sandbox on the default port; the shell points them
// at its embedded sandbox). The upload token is a secret: never shown or logged.
struct AccountSettings {
  static constexpr const char* kHotline = "account.hotline";                 // the service hotline number
  static constexpr const char* kWebsite = "account.website";                 // the maker's web site
  static constexpr const char* kUploadToken = "cloud_storage.upload_token";  // secret
  static constexpr const char* kStorageBaseUrl =
      "cloud_storage.base_url";  // ends in "/"; avatars are base + key

  static void registerDefaults();

  static std::string hotline();
  static std::string website();
  static std::string uploadToken();
  static std::string storageBaseUrl();
};

}  // namespace tlvo
