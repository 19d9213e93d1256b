#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace tlvo {

struct CouponTicket;

// A list of coupons that two screens share: the coupon list fills its set-aside lists and hands
// the same objects to the expired-coupon screen, whose clean-up the coupon list then sees too.
using CouponList = std::vector<std::shared_ptr<CouponTicket>>;
using SharedCouponList = std::shared_ptr<CouponList>;

// The set-aside lists travel to the expired-coupon screen in the user info of the notification
// "noti", which holds values only: each list is written as a handle that the receiver turns back
// into the same list object. A handle of a list that is gone, or any other value, gives null.
// Main thread only.
class CouponListHandles {
 public:
  static foundation::Value handleFor(const SharedCouponList& list);
  static SharedCouponList listFor(const foundation::Value& handle);
};

// The two kinds of coupon lists: cargo (segment 0, the table tagged 1) and ride (any other).
enum class CouponListKind { Cargo, Ride };

// What the coupon screens decide: which coupons are set aside, and what a coupon row shows.
class TicketCore {
 public:
  // The tag that marks the cargo table; any other tag is the ride table.
  static constexpr int kCargoTableTag = 1;

  static constexpr const char* kEmptyMessage = "您当前没有优惠券";
  static constexpr const char* kExpiredEmptyMessage = "没有过期的优惠券";
  static constexpr const char* kExpiredHeaderText = "以下是您已过期的塔卢沃券";
  static constexpr const char* kFailureToast = "优惠劵请求失败";
  static constexpr double kHeaderHeight = 30;
  // The hand-over of the set-aside lists, and the keys of its user info.
  static constexpr const char* kHandOverNotification = "noti";
  static constexpr const char* kTrainListKey = "disableTrainArr";
  static constexpr const char* kTaxiListKey = "disableTaxiArr";

  static CouponListKind kindForSegment(int index) {
    return index == 0 ? CouponListKind::Cargo : CouponListKind::Ride;
  }
  static CouponListKind kindForTableTag(int tag) {
    return tag == kCargoTableTag ? CouponListKind::Cargo : CouponListKind::Ride;
  }

  // Seconds from now to the time written in the text ("yyyy-MM-dd HH:mm:ss", the device's zone);
  // below 0 is past. A text that does not read gives 0 (not past).
  static double isTimeOut(const foundation::Value& text, double now);
  // Past its end_time, or no longer usable (status 2).
  static bool isSetAside(const CouponTicket& coupon, double now);
  // The usable list takes every coupon of the reply, in the reply's order; then each coupon of the
  // reply that is set aside moves from it to the end of the set-aside list. afterEach runs once per
  // coupon looked at (never for an empty reply).
  static void sortReply(const CouponList& reply, CouponList& usable, CouponList& setAside, double now,
                        const std::function<void()>& afterEach = nullptr);
  // Removes the coupons that are no longer usable (status 2) from the list itself.
  static void disposeArr(CouponList& list);

  // "yyyy/MM/dd" from the first ten characters of "yyyy-MM-dd ..."; a shorter text shows as it
  // is, an absent one as nothing.
  static std::string formatDate(const foundation::Value& text);

  // What a coupon row shows.
  struct Row {
    std::string typeImage;  // "cargo" or "riding"
    std::string name;
    std::string typeLabel;  // "(现金券)" or "(折扣券)"
    std::string number;     // "10 元" or "8.5 折"
    std::string startTime;
    std::string endTime;
  };
  static Row row(const CouponTicket& coupon, CouponListKind kind);
};

}  // namespace tlvo
