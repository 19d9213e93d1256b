/*
 * Static helpers for the avatar flow: mapping sheet buttons to picker sources, the no-camera
 * alert, and the upload key and address. The key is hashed with OpenSSL's EVP MD5.
 */
#include "account/avatar_core.h"

#include <openssl/evp.h>

#include <cstdio>

namespace tlvo {

AvatarCore::Source AvatarCore::sourceForButton(int buttonIndex) {
  if (buttonIndex == 0) return Source::library;
  if (buttonIndex == 1) return Source::camera;
  // Any other index, including the cancel button's, opens no picker.
  return Source::none;
}

AccountAlert AvatarCore::noCameraAlert() {
  AccountAlert alert{"", "没有相机可以打开", "OK"};
  alert.localized = true;
  alert.cancelStyle = true;
  return alert;
}

std::string AvatarCore::md5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // The high nibble comes first, so byte 0xA5 gives "a5".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xF];
  }
  return hex;
}

std::string AvatarCore::encodedImageNameMD5(double secondsSince1970) {
  char text[64];
  // For example, 1.5 seconds prints as "1500.000000", with the six decimals %f gives, and that
  // text is hashed.
  std::snprintf(text, sizeof text, "%f", secondsSince1970 * 1000);
  return md5Hex(text);
}

std::optional<std::string> AvatarCore::uploadedKey(const foundation::Value& reply) {
  const auto& key = foundation::valueAt(reply, "key");
  if (key.is_null()) return std::nullopt;
  return foundation::textOf(key);
}

std::string AvatarCore::portraitURL(const std::string& storageBaseURL, const std::string& key) {
  return storageBaseURL + key;
}

}  // namespace tlvo
