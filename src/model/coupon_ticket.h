#pragma once

#include <memory>

#include "model/base_domain.h"

namespace tlvo {

// A coupon's "type". Lists show every type other than cash as a discount coupon.
enum TLCouponKind : int {
  TLCouponKindCash = 1,      // value in fee
  TLCouponKindDiscount = 2,  // factor in discount, saving capped by max_fee
};

// A coupon's "status"; other values stay listed while not expired.
enum TLCouponStatus : int {
  TLCouponStatusUsable = 1,
  TLCouponStatusUnusable = 2,
};

// A coupon: the "coupons" list of the coupon-list reply. Real fields are 0 when absent.
struct CouponTicket : BaseDomain {
  double couponsIdentifier = 0;    // real: no reply key fills it
  foundation::Value coupon_name;   // text
  foundation::Value discount;      // text: factor of a discount coupon
  foundation::Value phone;         // text
  foundation::Value created_at;    // text
  foundation::Value fee;           // text: value of a cash coupon, yuan
  double order_id = 0;             // real
  foundation::Value start_time;    // text
  double type = 0;                 // real: TLCouponKind
  double locale_id = 0;            // real
  foundation::Value open_id;       // text
  foundation::Value origin;        // text
  foundation::Value walker_type;   // text: car-type ids joined with ","
  foundation::Value max_fee;       // text: highest saving of a discount coupon
  foundation::Value end_time;      // text
  foundation::Value updated_at;    // text
  double coupon_type = 0;          // real
  double status = 0;               // real: TLCouponStatus
  foundation::Value collect_time;  // text

  static std::shared_ptr<CouponTicket> initWithAttribute(const foundation::Value& dict);
  static FieldTable<CouponTicket> fields();
};

}  // namespace tlvo
