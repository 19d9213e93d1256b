#pragma once

#include <optional>
#include <string>

namespace tlvo {

// The failure text a reply's failure callback receives: the error code as decimal digits,
// "暂无数据" when the reply named no code, or no text at all (see ResponseModel).
using ErrorText = std::optional<std::string>;

// The error codes callers compare the failure text with.
struct ServerErrorCode {
  static constexpr const char* kLoginExpired = "4003";
  static constexpr const char* kLoginExpiredToo = "4004";
  static constexpr const char* kPhoneRegistered = "4002";
  static constexpr const char* kNoSuchLoginName = "4005";
  static constexpr const char* kWrongPassword = "4007";
  static constexpr const char* kWrongVerifyCode = "4008";
  // The failure text of a reply without an error code.
  static constexpr const char* kNoData = "暂无数据";

  // "4003" or "4004": the login has expired.
  static bool isLoginExpired(const ErrorText& error) {
    return error == kLoginExpired || error == kLoginExpiredToo;
  }
};

// The login-expired alert: empty title, this message, one button, this tag.
struct LoginExpiredAlert {
  static constexpr int kTag = 4003;
  static constexpr const char* kMessage = "登陆失效，请重新登陆";
};

}  // namespace tlvo
