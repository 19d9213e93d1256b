#pragma once

#include <optional>
#include <string>

#include "account/account_core.h"
#include "platform/foundation/value.h"

namespace tlvo {

// What the profile screen decides: the avatar upload's state, the profile request's
// parameters and the focus chain of its fields.
class EidtUserInfoCore {
 public:
  enum class Field { name, phone, email };

  // The upload's options: MIME type, custom parameters, checksum checking.
  static constexpr const char* kUploadMimeType = "text/plain";
  static foundation::Value uploadParams() { return {{"x:foo", "fooval"}}; }

  // A new avatar was picked: its upload starts and the last address is forgotten.
  void picked() {
    isPicAdded = true;
    upLoadImageName.clear();
  }
  // An upload reported its key: the avatar's address (which the screen also stores as the
  // "portrait" preference at once).
  const std::string& uploaded(const std::string& storageBaseURL, const std::string& key);

  // "phone", "name", "email" (the fields), "owner_id" and "token" (the stored login), and
  // "portrait": the uploaded avatar's address when an upload reported one since the last
  // pick, else the stored "portrait" (a profile saved without a new avatar keeps the one it
  // has).
  foundation::Value profileParams(const std::string& phone, const std::string& name, const std::string& email,
                                  const foundation::Value& ownerId, const foundation::Value& token,
                                  const foundation::Value& storedPortrait) const;

  // Return moves name → phone → email; after the e-mail the keyboard closes.
  static std::optional<Field> nextField(Field field);

  bool isPicAdded = false;
  bool isPicUpLoaded = false;
  std::string upLoadImageName;
};

}  // namespace tlvo
