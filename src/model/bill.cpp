/*
 * Declares how each reply key fills a Bill, in the members' declaration order. Money, distance and
 * time fields are read as numbers, and the four id fields as identifiers, which accept only whole
 * numbers.
 */
#include "model/bill.h"

#include "model/common_tools.h"
#include "model/field_table.h"

namespace tlvo {

namespace {
constexpr Field<Bill> kFields[] = {
    TLVO_FIELD(Bill, number, base_miles),
    TLVO_FIELD(Bill, number, base_price),
    TLVO_FIELD(Bill, text, created_at),
    TLVO_FIELD(Bill, number, distance),
    TLVO_FIELD(Bill, number, distance_cost),
    TLVO_FIELD(Bill, number, free_loading_minute),
    TLVO_FIELD(Bill, identifier, id),
    TLVO_FIELD(Bill, number, loading_cost),
    TLVO_FIELD(Bill, number, loading_time),
    TLVO_FIELD(Bill, number, loading_time_unit),
    TLVO_FIELD(Bill, identifier, order_id),
    TLVO_FIELD(Bill, number, other_fee),
    TLVO_FIELD(Bill, identifier, owner_id),
    TLVO_FIELD(Bill, number, price_per_kilometer),
    TLVO_FIELD(Bill, number, price_per_loading_time_unit),
    TLVO_FIELD(Bill, number, price_per_minute),
    TLVO_FIELD(Bill, text, remark),
    TLVO_FIELD(Bill, number, time_cost),
    TLVO_FIELD(Bill, number, total),
    TLVO_FIELD(Bill, text, updated_at),
    TLVO_FIELD(Bill, identifier, walker_id),
    TLVO_FIELD(Bill, number, walking_time),
    TLVO_FIELD(Bill, number, goods_price),
};
}  // namespace

// The span refers to the static array and never dangles.
FieldTable<Bill> Bill::fields() {
  return kFields;
}

// Keys outside the table, and values a field cannot take, leave that member as constructed.
std::shared_ptr<Bill> Bill::initWithAttribute(const foundation::Value& dict) {
  return CommonTools::filled<Bill>(dict);
}

}  // namespace tlvo
