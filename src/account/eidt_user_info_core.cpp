/*
 * Keeps the profile screen's avatar state and turns it and the form into the profile request.
 * uploaded records the upload's address, which profileParams then prefers over the stored
 * portrait.
 */
#include "account/eidt_user_info_core.h"

#include "account/avatar_core.h"

namespace tlvo {

const std::string& EidtUserInfoCore::uploaded(const std::string& storageBaseURL, const std::string& key) {
  isPicUpLoaded = true;
  upLoadImageName = AvatarCore::portraitURL(storageBaseURL, key);
  return upLoadImageName;
}

foundation::Value EidtUserInfoCore::profileParams(const std::string& phone, const std::string& name,
                                                  const std::string& email, const foundation::Value& ownerId,
                                                  const foundation::Value& token,
                                                  const foundation::Value& storedPortrait) const {
  // A flag left from an earlier upload is not enough: after picked() clears the address, the
  // stored portrait is sent until the new upload reports. A null stored portrait becomes an empty
  // string.
  foundation::Value portrait =
      isPicUpLoaded && !upLoadImageName.empty()
          ? foundation::Value(upLoadImageName)
          : foundation::Value(storedPortrait.is_null() ? "" : foundation::textOf(storedPortrait));
  return {{"phone", phone},      {"name", name},   {"email", email},
          {"owner_id", ownerId}, {"token", token}, {"portrait", portrait}};
}

std::optional<EidtUserInfoCore::Field> EidtUserInfoCore::nextField(Field field) {
  switch (field) {
    case Field::name:
      return Field::phone;
    case Field::phone:
      return Field::email;
    case Field::email:
      break;
  }
  return std::nullopt;
}

}  // namespace tlvo
