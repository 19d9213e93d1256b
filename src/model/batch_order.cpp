/*
 * Declares how each reply key fills a BatchOrder. The table is kept in the order the members are
 * declared, and the middle word of each entry picks how the value is read: text, number or
 * identifier.
 */
#include "model/batch_order.h"

#include "model/common_tools.h"
#include "model/field_table.h"

namespace tlvo {

namespace {
constexpr Field<BatchOrder> kFields[] = {
    TLVO_FIELD(BatchOrder, text, created_at),
    TLVO_FIELD(BatchOrder, text, destination_address),
    TLVO_FIELD(BatchOrder, number, destination_latitude),
    TLVO_FIELD(BatchOrder, number, destination_longitude),
    TLVO_FIELD(BatchOrder, number, distance),
    TLVO_FIELD(BatchOrder, identifier, id),
    TLVO_FIELD(BatchOrder, identifier, order_id),
    TLVO_FIELD(BatchOrder, text, receiver_name),
    TLVO_FIELD(BatchOrder, number, receiver_phone),
    TLVO_FIELD(BatchOrder, text, remark),
    TLVO_FIELD(BatchOrder, number, sequence),
    TLVO_FIELD(BatchOrder, text, starting_address),
    TLVO_FIELD(BatchOrder, number, starting_latitude),
    TLVO_FIELD(BatchOrder, number, starting_longitude),
    TLVO_FIELD(BatchOrder, number, status),
    TLVO_FIELD(BatchOrder, text, updated_at),
};
}  // namespace

// Returns a span over the static array, so it stays valid for the life of the program.
FieldTable<BatchOrder> BatchOrder::fields() {
  return kFields;
}

// Filling goes through fields(), so keys absent from the table are ignored.
std::shared_ptr<BatchOrder> BatchOrder::initWithAttribute(const foundation::Value& dict) {
  return CommonTools::filled<BatchOrder>(dict);
}

}  // namespace tlvo
