/*
 * Turns the password-reset form into either an alert or the reset request's parameters, reads the
 * server's reply, and gives the order in which return moves the focus. Every member is static and
 * keeps no state, so the screen calls these in any order.
 */
#include "account/forget_password_core.h"

namespace tlvo {

ForgetPasswordCore::Decision ForgetPasswordCore::decide(bool connected, const Form& form,
                                                        const foundation::Value& verifyId) {
  // The network check comes first, so while offline a password mismatch is never reported and
  // focusPassword1 stays false.
  if (!connected)
    return {AccountAlert{"Network Status", "Sorry, network is not available. Please try again later.", "OK"},
            false, nullptr};
  if (form.password1 != form.password2)
    return {AccountAlert{"两次密码输入不同", "请重新输入密码", "OK"}, true, nullptr};
  foundation::Value params = {
      {"phone", form.phone}, {"password", form.password1}, {"verify_code", form.code}};
  if (!verifyId.is_null()) params["verify_id"] = verifyId;
  // With no alert and focusPassword1 false, the caller sends these parameters as they are.
  return {std::nullopt, false, params};
}

bool ForgetPasswordCore::succeeded(const foundation::Value& reply) {
  return foundation::textOf(foundation::valueAt(reply, "success")) == "1";
}

AccountAlert ForgetPasswordCore::failedAlert() {
  return {"", "密码修改失败!", "OK"};
}

std::optional<ForgetPasswordCore::Field> ForgetPasswordCore::nextField(Field field) {
  switch (field) {
    case Field::phone:
      return Field::password1;
    case Field::password1:
      return Field::password2;
    case Field::password2:
      return Field::code;
    case Field::code:
    case Field::other:
      break;
  }
  return std::nullopt;
}

}  // namespace tlvo
