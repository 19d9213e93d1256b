/*
 * Maps the customer dictionary of a login reply or an order onto Owner; every entry but four is
 * text kept as sent.
 */
#include "model/owner.h"

#include "model/common_tools.h"
#include "model/field_table.h"

namespace tlvo {

namespace {
// latitude, longitude and rating are numbers, with true/false read as 1/0 and text by its leading
// number; id keeps only a whole number within 64 bits; ownerId is matched by the reply key
// "ownerId" like any other entry.
constexpr Field<Owner> kFields[] = {
    TLVO_FIELD(Owner, text, name),
    TLVO_FIELD(Owner, text, phone),
    TLVO_FIELD(Owner, text, address),
    TLVO_FIELD(Owner, text, city),
    TLVO_FIELD(Owner, text, country),
    TLVO_FIELD(Owner, text, created_at),
    TLVO_FIELD(Owner, text, current_address),
    TLVO_FIELD(Owner, text, deleted_at),
    TLVO_FIELD(Owner, text, device_token),
    TLVO_FIELD(Owner, text, device_type),
    TLVO_FIELD(Owner, text, email),
    TLVO_FIELD(Owner, text, ownerId),
    TLVO_FIELD(Owner, identifier, id),
    TLVO_FIELD(Owner, text, identify_card_number),
    TLVO_FIELD(Owner, number, latitude),
    TLVO_FIELD(Owner, text, login_by),
    TLVO_FIELD(Owner, number, longitude),
    TLVO_FIELD(Owner, text, portrait),
    TLVO_FIELD(Owner, text, province),
    TLVO_FIELD(Owner, text, token),
    TLVO_FIELD(Owner, text, token_expiry),
    TLVO_FIELD(Owner, text, updated_at),
    TLVO_FIELD(Owner, number, rating),
};
}  // namespace

FieldTable<Owner> Owner::fields() {
  return kFields;
}

std::shared_ptr<Owner> Owner::initWithAttribute(const foundation::Value& dict) {
  return CommonTools::filled<Owner>(dict);
}

}  // namespace tlvo
