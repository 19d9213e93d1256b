/*
 * Maps a city dictionary onto Locales through its field table.
 */
#include "model/locales.h"

#include "model/common_tools.h"
#include "model/field_table.h"

namespace tlvo {

namespace {
// id keeps only a whole number within 64 bits, sent as a number or as text; anything else leaves
// it null.
constexpr Field<Locales> kFields[] = {
    TLVO_FIELD(Locales, identifier, id),
    TLVO_FIELD(Locales, text, province),
    TLVO_FIELD(Locales, text, city),
    TLVO_FIELD(Locales, text, city_pinyin),
    TLVO_FIELD(Locales, text, city_pinyin_abbr),
};
}  // namespace

FieldTable<Locales> Locales::fields() {
  return kFields;
}

std::shared_ptr<Locales> Locales::initWithAttribute(const foundation::Value& dict) {
  return CommonTools::filled<Locales>(dict);
}

}  // namespace tlvo
