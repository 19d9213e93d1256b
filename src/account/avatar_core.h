#pragma once

#include <optional>
#include <string>

#include "account/account_core.h"
#include "platform/foundation/value.h"

namespace tlvo {

// The avatar of the registration and profile screens: the photo choice and the upload's key
// and address.
class AvatarCore {
 public:
  // The action sheet of the photo choice.
  static constexpr const char* kSheetTitle = "选择照片";
  static constexpr const char* kLibraryButton = "从相册取照片";  // index 0
  static constexpr const char* kCameraButton = "拍摄照片";       // index 1
  static constexpr const char* kCancelButton = "取消";
  enum class Source { library, camera, none };
  // The picker a button of the sheet opens (the cancel button opens none).
  static Source sourceForButton(int buttonIndex);
  static AccountAlert noCameraAlert();

  // The key a new upload is stored under: the MD5 of the "%f" text of the time in
  // milliseconds since 1970, as 32 lower-case hexadecimal digits.
  static std::string encodedImageNameMD5(double secondsSince1970);
  // The key an upload reply reports: its "key" as text; nothing without a reply or a key.
  static std::optional<std::string> uploadedKey(const foundation::Value& reply);
  // The avatar's address: the storage base URL followed by the key.
  static std::string portraitURL(const std::string& storageBaseURL, const std::string& key);

  // 32 lower-case hexadecimal digits of the MD5 of the bytes.
  static std::string md5Hex(const std::string& bytes);
};

}  // namespace tlvo
