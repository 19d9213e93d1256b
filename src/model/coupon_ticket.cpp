/*
 * Gives CouponTicket its field table and its maker from a reply dictionary; filled matches each
 * reply key to the entry of the same name, so an entry's kind decides how that key's value is
 * read.
 */
#include "model/coupon_ticket.h"

#include "model/common_tools.h"
#include "model/field_table.h"

namespace tlvo {

namespace {
// order_id and locale_id are double members, so identifier makes them Real entries read by
// assignRealIdentifier; real fields whose keys are missing or null stay 0.
constexpr Field<CouponTicket> kFields[] = {
    TLVO_FIELD(CouponTicket, real, couponsIdentifier),
    TLVO_FIELD(CouponTicket, text, coupon_name),
    TLVO_FIELD(CouponTicket, text, discount),
    TLVO_FIELD(CouponTicket, text, phone),
    TLVO_FIELD(CouponTicket, text, created_at),
    TLVO_FIELD(CouponTicket, text, fee),
    TLVO_FIELD(CouponTicket, identifier, order_id),
    TLVO_FIELD(CouponTicket, text, start_time),
    TLVO_FIELD(CouponTicket, real, type),
    TLVO_FIELD(CouponTicket, identifier, locale_id),
    TLVO_FIELD(CouponTicket, text, open_id),
    TLVO_FIELD(CouponTicket, text, origin),
    TLVO_FIELD(CouponTicket, text, walker_type),
    TLVO_FIELD(CouponTicket, text, max_fee),
    TLVO_FIELD(CouponTicket, text, end_time),
    TLVO_FIELD(CouponTicket, text, updated_at),
    TLVO_FIELD(CouponTicket, real, coupon_type),
    TLVO_FIELD(CouponTicket, real, status),
    TLVO_FIELD(CouponTicket, text, collect_time),
};
}  // namespace

FieldTable<CouponTicket> CouponTicket::fields() {
  return kFields;
}

std::shared_ptr<CouponTicket> CouponTicket::initWithAttribute(const foundation::Value& dict) {
  return CommonTools::filled<CouponTicket>(dict);
}

}  // namespace tlvo
