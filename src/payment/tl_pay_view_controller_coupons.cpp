// The pay screen's coupon choosers and the report of the applied coupons.
#include "model/order.h"
#include "navigation/app_shell.h"
#include "payment/pay_core.h"
#include "payment/tl_pay_view_controller.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/controls.h"
#include "platform/ui/views.h"
#include "server/request_params.h"
#include "server/tl_order_api.h"
#include "store/user_defaults_keys.h"

namespace tlvo {

namespace {

// The active and grey colours of the coupon labels.
const ui::Color kActive = ui::Color::rgb(255 / 255.0, 120 / 255.0, 1 / 255.0);
const ui::Color kGrey = ui::Color::rgb(170 / 255.0, 170 / 255.0, 170 / 255.0);

// Leaves the label as it was when there is no text; otherwise sets the text and picks kActive or
// kGrey from its active flag.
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

// Sets the kind before the request because getCoupon's reply filters the list by m_couponState
// when it arrives; the title and rule texts also come from the kind.
void TLPayViewController::openChooser(int kind) {
  m_couponState = kind;
  couponView->setHidden(false);
  lblCouponType->setText(pay::chooserTitle(kind));
  lblCouponState->setText(pay::chooserRule(kind));
  // A list of the other kind never stays under this kind's rules, whatever the request does.
  m_CouponData.clear();
  // The selections are cleared along with the list, so the two vectors stay the same length and
  // the table redraws empty until the reply comes.
  m_couponSelectArray.clear();
  couponTableView->reloadData();
  getCoupon();
}

void TLPayViewController::getCoupon() {
  const auto phone = foundation::Preferences::standard().stringForKey(UserDefaultsKeys::kPhoneNumber);
  // A missing saved phone number is sent as empty text.
  const auto params = pay::couponListParams(RequestParams::storedIdentity(), phone.value_or(""));
  TLPayAPI::queryCouponRequestAndWithSuccessBlockAndRequestErrorBlock(
      params, weakly([this](const foundation::Value& reply) {
        // The kind, the order and the main run loop's current time are all read when the reply
        // arrives, not when the request was made.
        m_CouponData = pay::offeredCoupons(reply, m_couponState, *order, foundation::RunLoop::main().now());
        // One kFlagNo per offered coupon: nothing starts selected, and each flag lines up with its
        // coupon by index.
        m_couponSelectArray.assign(m_CouponData.size(), pay::kFlagNo);
        couponTableView->reloadData();
      }),
      weakly([this](const ErrorText& error) {
        // An error without text shows no alert.
        if (error) showAlert(pay::kCouponListFailedTitle, *error);
      }));
}

void TLPayViewController::btnCouponOK() {
  couponView->setHidden(true);
  // The result is worked out from the kind, the offered coupons, their flags and the order's base,
  // and both values are stored on the screen.
  const auto a = pay::applyCoupons(m_couponState, m_CouponData, m_couponSelectArray, pay::couponBase(*order));
  m_couponValue = a.couponValue;
  m_cashCouponValue = a.cashCouponValue;
  // Each of the four coupon labels changes only when applyCoupons gave it a text, while
  // lblUseCoupon and both totals are set every time.
  write(lblCoupon, a.lblCoupon);
  write(lblCashCoupon, a.lblCashCoupon);
  write(lblCarCoupon, a.lblCarCoupon);
  write(lblCarCashCoupon, a.lblCarCashCoupon);
  lblUseCoupon->setText(a.lblUseCoupon);
  lblAllMoney->setText(a.total);
  lblCarAllMoney->setText(a.total);
}

void TLPayViewController::useCoupon() {
  const auto params = pay::useCouponParams(RequestParams::storedIdentity(), m_CouponData, m_couponSelectArray,
                                           *order, m_couponState);
  TLPayAPI::useCouponRequestAndWithSuccessBlockAndRequestErrorBlock(
      params, weakly([this](const foundation::Value& reply) {
        const auto outcome = pay::couponUsedOutcome(reply);
        switch (outcome.kind) {
          case pay::CouponUsedOutcome::Pay:
            // The amount goes on the app shell only when one exists; payByChosenWay runs either
            // way.
            if (auto app = sharedAppShell()) app->payMoney = outcome.amount;
            payByChosenWay();
            return;
          case pay::CouponUsedOutcome::Rate:
            openRating();
            return;
          case pay::CouponUsedOutcome::Fail:
            // A reply that neither pays nor rates is shown as a no-data alert and ends the
            // attempt.
            showAlert(pay::kCouponUseFailedTitle, ServerErrorCode::kNoData);
            attemptEnded();
            return;
        }
      }),
      weakly([this](const ErrorText& error) {
        if (error) showAlert(pay::kCouponUseFailedTitle, *error);
        // attemptEnded runs even when the error carries no text.
        attemptEnded();
      }));
}

}  // namespace tlvo
