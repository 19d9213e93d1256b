/*
 * Static rules of the registration form: which empty field is reported first, the alerts, the
 * account request's parameters, the offset for each field, and the order in which return moves the
 * focus.
 */
#include "account/register_core.h"

namespace tlvo {

std::optional<std::string> RegisterCore::fieldCheckFailure(const Form& form) {
  // Checked in the order name, phone, password, code. With every field empty, only the name
  // message comes back.
  if (form.name.empty()) return "姓名不能为空";
  if (form.phone.empty()) return "电话不能为空";
  if (form.password.empty()) return "密码不能为空";
  if (form.code.empty()) return "验证码不能为空";
  return std::nullopt;
}

AccountAlert RegisterCore::fieldAlert(const std::string& message) {
  AccountAlert alert{"", message, "确定"};
  // Unlike the alerts built with default flags, toScreen is cleared here.
  alert.toScreen = false;
  return alert;
}

AccountAlert RegisterCore::uploadFailedAlert() {
  return fieldAlert("头像上传失败，请重新选择照片或稍后再试");
}

foundation::Value RegisterCore::accountParams(const Form& form, const foundation::Value& verifyId,
                                              const std::string& portrait) {
  // The portrait key is always present; the screen passes an empty string when no avatar was
  // uploaded.
  foundation::Value params = {{"phone", form.phone},
                              {"password", form.password},
                              {"name", form.name},
                              {"verify_code", form.code},
                              {"portrait", portrait}};
  if (!verifyId.is_null()) params["verify_id"] = verifyId;
  return params;
}

double RegisterCore::scrollOffset(Field field) {
  switch (field) {
    case Field::name:
      return 50;
    case Field::password:
      return 80;
    case Field::phone:
      return 110;
    case Field::code:
      return 210;
  }
  // Reached only by a value outside the four enumerators.
  return 0;
}

std::optional<RegisterCore::Field> RegisterCore::nextField(Field field) {
  switch (field) {
    case Field::name:
      return Field::phone;
    case Field::phone:
      return Field::password;
    case Field::password:
      return Field::code;
    case Field::code:
      break;
  }
  return std::nullopt;
}

std::string RegisterCore::hotlineURL(const std::string& number) {
  // The number is appended unchanged, with no validation or escaping.
  return "telprompt://" + number;
}

}  // namespace tlvo
