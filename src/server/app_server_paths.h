#pragma once

namespace tlvo {

// The app server's request paths, relative to its base URL (AppServerRequest). Each is written here
// once: the request classes and the screens that send their own requests take them from here.
struct AppServerPath {
  // Account (LoginUtil, the SMS code, the password reset).
  static constexpr const char* kLogin = "owner/login";
  static constexpr const char* kRegister = "owner/register";
  static constexpr const char* kUpdateProfile = "/owner/update-profile";  // the one with a leading "/"
  static constexpr const char* kMessageVerify = "owner/message-verify";
  static constexpr const char* kResetPassword = "owner/reset-password";
  // Car types and drivers.
  static constexpr const char* kWalkerTypes = "owner/walker-types";
  static constexpr const char* kNearbyWalkers = "owner/nearby-walkers";
  // Orders.
  static constexpr const char* kOrderCreated = "owner/order-created";
  static constexpr const char* kBatchOrderCreated = "owner/batch-order-created";
  static constexpr const char* kOrderCancelled = "owner/order-cancelled";
  static constexpr const char* kOrderInProgress = "owner/order-in-progress";
  static constexpr const char* kOrderDetail = "owner/order-detail";
  static constexpr const char* kTrack = "owner/track";
  static constexpr const char* kOrderTerminated = "owner/order-terminated";
  static constexpr const char* kOwnerConfirmed = "owner/owner-confirmed";
  static constexpr const char* kSetWalkerRating = "owner/set-walker-rating";
  static constexpr const char* kHistory = "owner/history";
  static constexpr const char* kTaxiRunningDetail = "taxi/running-detail";
  // Coupons and promotions.
  static constexpr const char* kCouponList = "coupon/coupon-list";
  static constexpr const char* kCouponUsed = "coupon/coupon-used";
  static constexpr const char* kPromotionList = "promotion/promotion-list";
};

}  // namespace tlvo
