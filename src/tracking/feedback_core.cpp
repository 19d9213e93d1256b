/*
 * Holds the rules behind the rating and receipt screens as plain functions over Order, Bill and
 * reply values, so the view controllers only display what these return. They keep no state; the
 * only static is the empty Bill that receiptLines reads when an order has no bill.
 */
#include "tracking/feedback_core.h"

#include <cmath>

#include "model/order.h"
#include "server/app_texts.h"
#include "server/request_params.h"
#include "util/number_text.h"
#include "util/tl_time_util.h"

namespace tlvo::feedback {

namespace {

using foundation::Value;

// A null time gives no date without any parsing; any other value is parsed from its text by
// dateFromString.
std::optional<double> dateOf(const Value& v) {
  if (v.is_null()) return std::nullopt;
  return TLTimeUtil::dateFromString(foundation::textOf(v));
}

}  // namespace

const Value& requestOrderId(const Order& order) {
  // The Value itself is returned, not its integer. Example: an order_id of 0 or absent falls back
  // to id, while an order_id of 17 is sent as the order holds it.
  return foundation::integerOf(order.order_id) >= 1 ? order.order_id : order.id;
}

Value ratingParams(const Order& order, const Value& ownerId, const Value& token, int rating,
                   const std::string& comment) {
  Value params = RequestParams::orderIdentity(ownerId, token, requestOrderId(order));
  params["rating"] = rating;
  params["comment"] = comment;
  return params;
}

std::optional<std::string> tripMinutesText(const Value& startedAt, const Value& completedAt) {
  const auto started = dateOf(startedAt), completed = dateOf(completedAt);
  if (!started || !completed) return std::nullopt;
  // Example: started at 1000 s and completed at 1150.7 s gives -150.7, cut to -150; divided by 60
  // that is -2.5, and fabs makes it 2.5, formatted with no decimals.
  const double seconds = std::trunc(*started - *completed);
  return fixedText(0, std::fabs(static_cast<float>(seconds / 60.0))) + "分钟";
}

std::string tripDistanceText(const Order& order) {
  // Without a bill the distance shows as zero with two decimals.
  return fixedText(2, order.bill ? foundation::numberOf(order.bill->distance) : 0.0) + "公里";
}

const char* starImage(int index, int rating) {
  return index <= rating ? kStarFilledImage : kStarEmptyImage;
}

Alert ratingAnswer(bool succeeded, const ErrorText& error) {
  if (succeeded) return {kRatedTag, "", kRatedText};
  if (ServerErrorCode::isLoginExpired(error))
    return {LoginExpiredAlert::kTag, "", LoginExpiredAlert::kMessage};
  return {0, "", kNotRatedText};
}

Alert offlineAlert() {
  return {0, AppTexts::kOfflineTitle, AppTexts::kOffline};
}

// Any other tag, or tag 100 or 4003 with a button index other than 0, keeps the user on the
// screen.
bool goesHome(int tag, int buttonIndex) {
  return buttonIndex == 0 && (tag == kRatedTag || tag == LoginExpiredAlert::kTag);
}

double editingOffset(bool isComment, double screenHeight) {
  if (!isComment) return 0;
  // Example: a 480 pt screen scrolls the comment 200 pt, and a 568 pt screen scrolls it 130 pt.
  return screenHeight <= kSmallScreenHeight ? 200 : 130;
}

ReceiptLines receiptLines(const Bill* bill) {
  // A missing bill is read as a default-constructed Bill built once, so every line is still
  // formatted, from its empty fields.
  static const Bill kNone;
  const Bill& b = bill ? *bill : kNone;
  using foundation::textOf;
  return {textOf(b.base_price),
          textOf(b.distance) + "公里",
          textOf(b.price_per_kilometer) + "元/公里",
          textOf(b.loading_time) + "分钟",
          textOf(b.price_per_loading_time_unit) + "元/分钟",
          fixedText(2, static_cast<float>(foundation::numberOf(b.total))) + "  元"};
}

}  // namespace tlvo::feedback
