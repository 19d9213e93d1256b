#pragma once

#include <initializer_list>
#include <string>

#include "platform/foundation/settings.h"

namespace sandbox {

// A text setting read into `*value`: what `*value` holds beforehand is the setting's built-in default.
struct TextSetting {
  const char* key;
  std::string* value;
  bool secret = false;  // never shown in describe() or a log
};

// Registers each default and reads each setting's value in its place.
inline void readTextSettings(std::initializer_list<TextSetting> texts) {
  auto& settings = foundation::Settings::shared();
  for (const auto& [key, value, secret] : texts) {
    settings.registerDefault(key, *value, secret);
    *value = settings.text(key, *value);
  }
}

}  // namespace sandbox
