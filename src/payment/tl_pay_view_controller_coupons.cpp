// The pay screen's coupon choosers and the report of the applied coupons.
#include "navigation/app_shell.h"
#include "model/order.h"
#include "payment/pay_core.h"
#include "payment/tl_pay_view_controller.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/controls.h"
#include "platform/ui/views.h"
#include "server/tl_order_api.h"
#include "store/user_defaults_keys.h"

namespace tlvo {

namespace {

// The active and grey colours of the coupon labels.
const ui::Color kActive = ui::Color::rgb(255 / 255.0, 120 / 255.0, 1 / 255.0);
const ui::Color kGrey = ui::Color::rgb(170 / 255.0, 170 / 255.0, 170 / 255.0);

void write(const std::shared_ptr<ui::Label>& label, const std::optional<pay::LabelText>& text) {
  if (!text) return;
  label->setText(text->text);
  label->setTextColor(text->active ? kActive : kGrey);
}

}  // namespace

void TLPayViewController::btnCoupon() {
  openChooser(pay::TLCouponKindDiscount);
}

void TLPayViewController::btnCashCoupon() {
  openChooser(pay::TLCouponKindCash);
}

void TLPayViewController::openChooser(int kind) {
  m_couponState = kind;
  couponView->setHidden(false);
  lblCouponType->setText(pay::chooserTitle(kind));
  lblCouponState->setText(pay::chooserRule(kind));
  // A list of the other kind never stays under this kind's rules, whatever the request does.
  m_CouponData.clear();
  m_couponSelectArray.clear();
  couponTableView->reloadData();
  getCoupon();
}

void TLPayViewController::getCoupon() {
  const auto phone = foundation::Preferences::standard().stringForKey(UserDefaultsKeys::kPhoneNumber);
  const auto params = pay::couponListParams(TLOrderAPI::identityParams(), phone.value_or(""));
  auto weak = weakSelf();
  TLPayAPI::queryCouponRequestAndWithSuccessBlockAndRequestErrorBlock(
      params,
      [weak](const foundation::Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        self->m_CouponData =
            pay::offeredCoupons(reply, self->m_couponState, *self->order, foundation::RunLoop::main().now());
        self->m_couponSelectArray.assign(self->m_CouponData.size(), pay::kFlagNo);
        self->couponTableView->reloadData();
      },
      [weak](const ErrorText& error) {
        auto self = weak.lock();
        if (self && error) self->showAlert(pay::kCouponListFailedTitle, *error);
      });
}

void TLPayViewController::btnCouponOK() {
  couponView->setHidden(true);
  const auto a = pay::applyCoupons(m_couponState, m_CouponData, m_couponSelectArray, pay::couponBase(*order));
  m_couponValue = a.couponValue;
  m_cashCouponValue = a.cashCouponValue;
  write(lblCoupon, a.lblCoupon);
  write(lblCashCoupon, a.lblCashCoupon);
  write(lblCarCoupon, a.lblCarCoupon);
  write(lblCarCashCoupon, a.lblCarCashCoupon);
  lblUseCoupon->setText(a.lblUseCoupon);
  lblAllMoney->setText(a.total);
  lblCarAllMoney->setText(a.total);
}

void TLPayViewController::useCoupon() {
  const auto params = pay::useCouponParams(TLOrderAPI::identityParams(), m_CouponData, m_couponSelectArray,
                                           *order, m_couponState);
  auto weak = weakSelf();
  TLPayAPI::useCouponRequestAndWithSuccessBlockAndRequestErrorBlock(
      params,
      [weak](const foundation::Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        const auto outcome = pay::couponUsedOutcome(reply);
        switch (outcome.kind) {
          case pay::CouponUsedOutcome::Pay:
            if (auto app = sharedAppShell()) app->payMoney = outcome.amount;
            self->payByChosenWay();
            return;
          case pay::CouponUsedOutcome::Rate:
            self->openRating();
            return;
          case pay::CouponUsedOutcome::Fail:
            self->showAlert(pay::kCouponUseFailedTitle, pay::kNoDataText);
            self->attemptEnded();
            return;
        }
      },
      [weak](const ErrorText& error) {
        auto self = weak.lock();
        if (!self) return;
        if (error) self->showAlert(pay::kCouponUseFailedTitle, *error);
        self->attemptEnded();
      });
}

}  // namespace tlvo
