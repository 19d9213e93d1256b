/*
 * Lists every Walker member with its kind for the field machinery, and builds a Walker from a
 * dictionary through CommonTools::filled<Walker>. The table order follows the struct's order of
 * members.
 */
#include "model/walker.h"

#include "model/common_tools.h"
#include "model/field_table.h"

namespace tlvo {

namespace {
// Only locale_id is an identifier here; id is plain text, unlike WalkerType where id is an
// identifier. Position, car type, rating and the three is_ flags are numbers, and all the others
// are text, including the timestamps and picture fields. Changing a kind here changes how that
// member is read from a reply.
constexpr Field<Walker> kFields[] = {
    TLVO_FIELD(Walker, number, latitude),
    TLVO_FIELD(Walker, number, longitude),
    TLVO_FIELD(Walker, number, type),
    TLVO_FIELD(Walker, text, car_num),
    TLVO_FIELD(Walker, text, current_address),
    TLVO_FIELD(Walker, text, id),
    TLVO_FIELD(Walker, text, name),
    TLVO_FIELD(Walker, text, phone),
    TLVO_FIELD(Walker, text, portrait),
    TLVO_FIELD(Walker, number, rating),
    TLVO_FIELD(Walker, text, address),
    TLVO_FIELD(Walker, text, car_num_pic),
    TLVO_FIELD(Walker, text, car_pic),
    TLVO_FIELD(Walker, text, car_type_description),
    TLVO_FIELD(Walker, text, created_at),
    TLVO_FIELD(Walker, text, deleted_at),
    TLVO_FIELD(Walker, text, device_token),
    TLVO_FIELD(Walker, text, device_type),
    TLVO_FIELD(Walker, text, driver_num),
    TLVO_FIELD(Walker, text, driver_num_pic),
    TLVO_FIELD(Walker, text, email),
    TLVO_FIELD(Walker, text, id_card_back),
    TLVO_FIELD(Walker, text, id_card_front),
    TLVO_FIELD(Walker, text, identify_card_number),
    TLVO_FIELD(Walker, number, is_active),
    TLVO_FIELD(Walker, number, is_approved),
    TLVO_FIELD(Walker, number, is_available),
    TLVO_FIELD(Walker, text, license_num),
    TLVO_FIELD(Walker, text, license_pic),
    TLVO_FIELD(Walker, identifier, locale_id),
    TLVO_FIELD(Walker, text, login_by),
    TLVO_FIELD(Walker, text, recommend_by),
    TLVO_FIELD(Walker, text, token),
    TLVO_FIELD(Walker, text, token_expiry),
    TLVO_FIELD(Walker, text, updated_at),
};
}  // namespace

FieldTable<Walker> Walker::fields() {
  return kFields;
}

std::shared_ptr<Walker> Walker::initWithAttribute(const foundation::Value& dict) {
  return CommonTools::filled<Walker>(dict);
}

}  // namespace tlvo
