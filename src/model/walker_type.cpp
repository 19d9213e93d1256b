/*
 * Lists the WalkerType members with their kinds for the field machinery, and builds a car type
 * from a dictionary through CommonTools::filled<WalkerType>.
 */
#include "model/walker_type.h"

#include "model/common_tools.h"
#include "model/field_table.h"

namespace tlvo {

namespace {
// The prices (base, per kilometre, per minute, per loading unit) are text. base_miles,
// free_loading_minute, loading_time_unit, is_default and priority are numbers, and id and
// locale_id are identifiers.
constexpr Field<WalkerType> kFields[] = {
    TLVO_FIELD(WalkerType, number, base_miles),
    TLVO_FIELD(WalkerType, text, base_price),
    TLVO_FIELD(WalkerType, text, created_at),
    TLVO_FIELD(WalkerType, number, free_loading_minute),
    TLVO_FIELD(WalkerType, text, icon),
    TLVO_FIELD(WalkerType, identifier, id),
    TLVO_FIELD(WalkerType, number, is_default),
    TLVO_FIELD(WalkerType, number, loading_time_unit),
    TLVO_FIELD(WalkerType, identifier, locale_id),
    TLVO_FIELD(WalkerType, text, name),
    TLVO_FIELD(WalkerType, text, price_per_kilometer),
    TLVO_FIELD(WalkerType, text, price_per_loading_time_unit),
    TLVO_FIELD(WalkerType, text, price_per_minute),
    TLVO_FIELD(WalkerType, number, priority),
    TLVO_FIELD(WalkerType, text, updated_at),
    TLVO_FIELD(WalkerType, text, size),
    TLVO_FIELD(WalkerType, text, weight),
};
}  // namespace

FieldTable<WalkerType> WalkerType::fields() {
  return kFields;
}

std::shared_ptr<WalkerType> WalkerType::initWithAttribute(const foundation::Value& dict) {
  return CommonTools::filled<WalkerType>(dict);
}

}  // namespace tlvo
