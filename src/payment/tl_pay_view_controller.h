#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "navigation/base_vc.h"
#include "navigation/order_carrying.h"
#include "payment/pay_core.h"
#include "payment/wechat_pay.h"
#include "platform/foundation/value.h"
#include "platform/ui/alert.h"
#include "platform/ui/table_view.h"

namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
}  // namespace ui

namespace tlvo {

struct Order;

// The screen that settles a finished order: the bill (a cargo or a taxi block), the car type, the
// route with the driven distance, the coupon choosers, the choice between Alipay and WeChat Pay, and
// the pay button. Made from "TLPayViewController"/"payVC"; the opener hands it the order first. An
// order handed over without its bill is asked for ("owner/order-detail") before the payment is offered.
// What it decides lives in payment/pay_core.h; the two payment roads in payment/alipay.h and
// payment/wechat_pay.h (WeChat Pay runs through the app's `sendWeChatPay`).
//
// Files: tl_pay_view_controller.cpp (layout, lifecycle, bill, addresses, pay way, payment),
// tl_pay_view_controller_coupons.cpp (the choosers and the coupon report).
class TLPayViewController : public BaseVC,
                            public OrderCarrying,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public ui::AlertViewDelegate,
                            public wechat_pay::PayResponseWaiter {
 public:
  // The app's WeChat road (AppDelegate::sendPay_demo, connected when it is made): the unified order and
  // the pay request for the shell's `order` and `payMoney`; a response other than success goes to
  // the waiter while it is there. Returns whether the request went to the WeChat app. Unset: no
  // WeChat payment.
  static std::function<bool(std::weak_ptr<wechat_pay::PayResponseWaiter> waiter)> sendWeChatPay;

  static constexpr double kTableTop = 0;
  static constexpr double kBillHeight = 220;
  static constexpr double kPayWayHeight = 100;
  static constexpr double kPayButtonHeight = 44;
  static constexpr double kCouponPanelHeight = 300;

  TLPayViewController();
  ~TLPayViewController() override;

  void setOrder(std::shared_ptr<Order> order) override { this->order = std::move(order); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // Actions.
  void setPayZFB();
  void setPayWX();
  void showMore();
  void btnCoupon();
  void btnCashCoupon();
  void btnCouponOK();
  void Payment();

  // Internal operations.
  void handleAddressNameData();
  void showMoreUiChange();
  void getCoupon();
  void useCoupon();
  void payZFB();
  void payWX();

  // A WeChat pay response other than success (the application delegate hands it over).
  void payResponseWithoutSuccess(const wechat_pay::ResponseEffect& effect) override;

  // ui::AlertViewDelegate: the dismissed alert of a bill that did not come asks for it again.
  void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int buttonIndex) override;

  // ui::TableViewDataSource / ui::TableViewDelegate (address table and coupon table).
  int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                    const ui::IndexPath& path) override;
  double tableViewHeightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

  // State.
  std::shared_ptr<Order> order;
  int m_payState = 1;
  int m_couponState = 2;
  float m_couponValue = 1;
  float m_cashCouponValue = 0;
  std::vector<foundation::Value> m_CouponData;
  std::vector<std::string> m_couponSelectArray;
  std::vector<std::string> m_allAddressArray;
  bool m_IsAddressDefaultState = true;
  // The last attempt's outcome is still open (the server's payment state did not come): the next tap
  // asks the server before it pays.
  bool m_attemptOpen = false;
  // The order's detail is on its way for the bill the order came without.
  bool m_billAsked = false;

  // Outlets.
  std::shared_ptr<ui::ScrollView> scrPay;
  std::shared_ptr<ui::View> allView;
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<ui::Label> lblShowAll;
  std::shared_ptr<ui::ImageView> imgShowAllIcon;
  std::shared_ptr<ui::View> otherInfoView;
  std::shared_ptr<ui::Label> lblCarTypeName, lblFlagFall, lblTip, lblMileageCharge, lblCoupon, lblCashCoupon,
      lblUseCoupon, lblAllMoney;
  std::shared_ptr<ui::View> otherCarInfoView;
  std::shared_ptr<ui::Label> lblCarType, lblCarFall, lblCarTip, lblCarWaitMoney, lblCarCoupon,
      lblCarCashCoupon, lblCarAllMoney;
  std::shared_ptr<ui::ImageView> imgSelectPayState1, imgSelectPayState2;
  std::shared_ptr<ui::View> couponView;
  std::shared_ptr<ui::Label> lblCouponType, lblCouponState;
  std::shared_ptr<ui::TableView> couponTableView;
  std::shared_ptr<ui::Button> btnPayment;

 private:
  void buildLayout();
  void fillBill();
  void showBillBlock();
  void showCarType();
  // The order came without its bill: the core's step at appearance, after the order's detail and after
  // the failure's alert; `loaded` is the detail's order.
  void takeBillStep(const pay::BillStep& step, const std::shared_ptr<Order>& loaded);
  void askForBill();
  // The loaded order, with its bill, replaces the one handed over: route, bill block and car type.
  void takeOrder(const std::shared_ptr<Order>& loaded);
  void openChooser(int kind);
  // Pays `AppDelegate.payMoney` by the chosen way.
  void payByChosenWay();
  // The rating screen for the order as the root (nothing left to pay after coupons).
  void openRating();
  // An attempt ended before any wallet had it: the pay button can be used again.
  void attemptEnded();
  // The coupon report, or the payment of the amount, as the pay button starts it.
  void startPayment();
  // An attempt came back by the way given (or the button was tapped while one is open): the core's
  // step, and the step after the server's payment state when it asks for it. walletMessage shows what
  // the wallet said.
  void attemptReturned(pay::PayEvent event, int way, std::function<void()> walletMessage);
  void takeStep(const pay::PayStep& step, int way, const std::function<void()>& walletMessage);
  // The order is paid: what a success by that way shows, and the rating screen.
  void goOnAsPaid(int way);
  void showAlert(const std::string& title, const std::string& message);
};

}  // namespace tlvo
