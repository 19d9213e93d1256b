#pragma once

#include <memory>

#include "model/base_domain.h"

namespace tlvo {

// A city.
struct Locales {
  foundation::Value id;                // number
  foundation::Value province;          // text
  foundation::Value city;              // text
  foundation::Value city_pinyin;       // text
  foundation::Value city_pinyin_abbr;  // text

  static std::shared_ptr<Locales> initWithAttribute(const foundation::Value& dict);
  static FieldTable<Locales> fields();
};

}  // namespace tlvo
