#pragma once

#include <string>

namespace push {

// This installation's push device token: 32 random bytes made the first time it is asked for
// in an app home and kept there (Library/push_device_token, as hexadecimal), so the token
// stays the same across restarts.
class DeviceToken {
 public:
  // The raw bytes, as the platform hands them to the app.
  static std::string bytes();
  // The same in upper-case hexadecimal: the form the app stores and registers, and under
  // which the gateway addresses the device.
  static std::string text();
  static std::string hex(const std::string& bytes);
};

}  // namespace push
