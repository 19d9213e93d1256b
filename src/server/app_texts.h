#pragma once

namespace tlvo {

// The texts that several screens (and the requests) show alike, each written once here. The
// account screens' titles, buttons and placeholders are in the string table
// (navigation/language_manager.h); a text that one screen alone shows stays with that screen.
struct AppTexts {
  // No network before a request: the message of the alert or toast, and the alert's title.
  static constexpr const char* kOffline = "网络繁忙，请稍后再试.";
  static constexpr const char* kOfflineTitle = "网路状态";
  // Location services are off.
  static constexpr const char* kLocationOff = "您的地图定位没有打开";
  // The server refused the verification code (registration, profile update).
  static constexpr const char* kWrongVerifyCode = "验证码错误，请重新生成验证码";
  // The loading HUD of the coupon and promotion screens.
  static constexpr const char* kLoading = "加载中...";

  // The road of an order.
  static constexpr const char* kSendFailed = "发单失败！";
  static constexpr const char* kOrderCancelled = "订单已取消";
  static constexpr const char* kCancelFailedToast = "取消失败,稍后再试。";
  static constexpr const char* kCancelReasonTitle = "取消理由";
  // The order's detail did not come (the pay screen, the order manager).
  static constexpr const char* kOrderDetailFailed = "网络故障，请稍候再试...";
  // Leaving a waiting or progress screen without ending the order.
  static constexpr const char* kFindInOrderManager = "请在菜单中的订单管理查看此订单";
};

}  // namespace tlvo
