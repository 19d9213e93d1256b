/*
 * Holds the coupon decisions both coupon screens share: which coupons are set aside by end time or
 * status, how a list is cleaned, and how a coupon becomes row text. It also keeps a process-wide
 * table that turns shared coupon lists into integer handles for the notification, and back again.
 */
#include "promotions/ticket_core.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>

#include "model/coupon_ticket.h"
#include "platform/foundation/unicode_text.h"
#include "util/tl_time_util.h"

namespace tlvo {

namespace {

// Concatenates the characters in the half-open range from..to.
std::string joined(const std::vector<std::string>& chars, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) out += chars[i];
  return out;
}

std::map<int64_t, std::weak_ptr<CouponList>>& handles() {
  // Entries hold the lists weakly, so a handle never keeps a list alive.
  static std::map<int64_t, std::weak_ptr<CouponList>> table;
  return table;
}

}  // namespace

foundation::Value CouponListHandles::handleFor(const SharedCouponList& list) {
  if (!list) return nullptr;
  static int64_t next = 0;
  auto& table = handles();
  // Dropping dead entries first keeps the table from growing and stops a gone list from matching.
  std::erase_if(table, [](const auto& entry) { return entry.second.expired(); });
  // Handing in the same list again gives back its old handle, so repeated posts carry the same
  // values.
  for (const auto& [handle, weak] : table)
    if (weak.lock() == list) return handle;
  // Handles count up from 1 and are not reused after their entries are dropped.
  table[++next] = list;
  return next;
}

SharedCouponList CouponListHandles::listFor(const foundation::Value& handle) {
  if (!handle.is_number_integer()) return nullptr;
  const auto found = handles().find(handle.get<int64_t>());
  return found == handles().end() ? nullptr : found->second.lock();
}

double TicketCore::isTimeOut(const foundation::Value& text, double now) {
  if (!text.is_string()) return 0;
  const auto date = TLTimeUtil::dateFromString(text.get<std::string>());
  // Example: an end time 30 seconds ago gives -30, which isSetAside counts as past.
  return date ? *date - now : 0;
}

bool TicketCore::isSetAside(const CouponTicket& coupon, double now) {
  return isTimeOut(coupon.end_time, now) < 0 || coupon.status == static_cast<double>(TLCouponStatusUnusable);
}

void TicketCore::sortReply(const CouponList& reply, CouponList& usable, CouponList& setAside, double now,
                           const std::function<void()>& afterEach) {
  usable.insert(usable.end(), reply.begin(), reply.end());
  for (const auto& coupon : reply) {
    // Example: for a reply of A, B, C where B is past its end, usable gains A, B, C, then B leaves
    // it for setAside, leaving A, C. Null entries stay in usable. std::erase removes every copy of
    // the pointer, including one already in usable before the call.
    if (coupon && isSetAside(*coupon, now)) {
      setAside.push_back(coupon);
      std::erase(usable, coupon);
    }
    // Runs whether or not the coupon moved.
    if (afterEach) afterEach();
  }
}

void TicketCore::disposeArr(CouponList& list) {
  std::erase_if(list, [](const auto& coupon) {
    // Null entries are kept, and only status-2 coupons go; coupons past their end time stay.
    return coupon && coupon->status == static_cast<double>(TLCouponStatusUnusable);
  });
}

std::string TicketCore::formatDate(const foundation::Value& text) {
  if (text.is_null()) return "";
  // Cut by characters, so that a range never cuts one in half.
  const auto chars = foundation::characters(foundation::textOf(text));
  if (chars.size() < 10) return foundation::textOf(text);
  // Takes characters 0-3, 5-6 and 8-9, skipping the separators at 4 and 7.
  return joined(chars, 0, 4) + "/" + joined(chars, 5, 7) + "/" + joined(chars, 8, 10);
}

TicketCore::Row TicketCore::row(const CouponTicket& coupon, CouponListKind kind) {
  Row row;
  row.typeImage = kind == CouponListKind::Cargo ? "cargo" : "riding";
  row.name = coupon.coupon_name.is_null() ? "" : foundation::textOf(coupon.coupon_name);
  row.startTime = formatDate(coupon.start_time);
  row.endTime = formatDate(coupon.end_time);
  // Any type other than cash is shown as a discount.
  if (coupon.type == static_cast<double>(TLCouponKindCash)) {
    row.typeLabel = "(现金券)";
    // The fee's text is shown as it stands, followed by the yuan sign.
    row.number = foundation::textOf(coupon.fee) + " 元";
  } else {
    row.typeLabel = "(折扣券)";
    // The factor is read in single precision and shown times ten: 0.85 reads 8.5.
    const float tenths = static_cast<float>(foundation::numberOf(coupon.discount)) * 10.0f;
    char text[64];
    // Example: 0.9 reads "9.0 折"; %.1f always keeps one decimal place.
    std::snprintf(text, sizeof text, "%.1f 折", static_cast<double>(tenths));
    row.number = text;
  }
  return row;
}

}  // namespace tlvo
