#pragma once

#include <optional>
#include <string>

#include "platform/foundation/value.h"
#include "server/server_error_code.h"

namespace tlvo {

struct Bill;
struct Order;

// What the rating screen (FeedbackAdviceVC) and the receipt (ReceiptVC) decide: the order id they
// send, the trip's texts, the stars, what a rating reply leads to, the form's scrolling, and the
// receipt's lines.
namespace feedback {

inline constexpr const char* kScreenName = "feedbackAdviceVC";

inline constexpr const char* kStarFilledImage = "fill_star";
inline constexpr const char* kStarEmptyImage = "empty_star";
inline constexpr int kStarCount = 5;

inline constexpr int kRatedTag = 100;
inline constexpr const char* kRatedText = "评价成功！";
inline constexpr const char* kNotRatedText = "评价不成功！";

// The order id both requests send: the order's order_id when its integer value is at least 1, else
// its id; the number as the order holds it.
const foundation::Value& requestOrderId(const Order& order);
// "owner/set-walker-rating": "owner_id", "token", "order_id", "rating" (0 without a star), "comment".
foundation::Value ratingParams(const Order& order, const foundation::Value& ownerId,
                               const foundation::Value& token, int rating, const std::string& comment);

// "%.0f分钟" of the trip's minutes, |(started - completed) / 60| in single precision, the seconds cut
// to a whole number first; nothing unless both times parse.
std::optional<std::string> tripMinutesText(const foundation::Value& startedAt,
                                           const foundation::Value& completedAt);
// "%.2f公里" of the bill's distance.
std::string tripDistanceText(const Order& order);

// The image of star `index` (1 to 5) when `rating` stars are chosen.
const char* starImage(int index, int rating);

// An alert with one button "OK" and the screen as delegate; tag 0 is none.
struct Alert {
  int tag = 0;
  std::string title;
  std::string message;
  bool operator==(const Alert&) const = default;
};
// A rating reply: success (tag 100), the login expired (tag 4003), or any other failure; after a
// failure the rating can be sent again.
Alert ratingAnswer(bool succeeded, const ErrorText& error);
// The offline alert (no tag).
Alert offlineAlert();
// Whether an alert's button leads to the home map: index 0 of tag 100 or 4003.
bool goesHome(int tag, int buttonIndex);

// Where the form scrolls when a text view begins editing: the comment 200 pt up on a screen at most
// 480 pt tall, else 130 pt; any other text view to the top.
double editingOffset(bool isComment, double screenHeight);
inline constexpr double kSmallScreenHeight = 480;

// The receipt's lines from the bill (each "%@" reads an absent value as "(null)").
struct ReceiptLines {
  std::string startPrice;  // base_price
  std::string trip;        // "%@公里"
  std::string tripPrice;   // "%@元/公里"
  std::string time;        // "%@分钟" of the loading time
  std::string timePrice;   // "%@元/分钟"
  std::string allPrice;    // "%.2f  元" of the total, in single precision
  bool operator==(const ReceiptLines&) const = default;
};
ReceiptLines receiptLines(const Bill* bill);

}  // namespace feedback
}  // namespace tlvo
