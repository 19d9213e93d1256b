/*
 * Provides the app server's reply helpers, its route table, request dispatch and the car-type and
 * nearby-driver handlers. respond trims the path and hands payment notifications and web pages to
 * their own handlers. Every other path goes to answer, which finds the route, checks identity as
 * the route requires, runs the handler with a Form and turns any form fault into a bad-parameter
 * reply. A handler returns either a Value or finished JSON text, and handle and respond convert as
 * they need. The mutex guards only the base URL, the order listener and the notification keys,
 * which readers copy out under it.
 */
#include "sandbox/app_server.h"

#include <algorithm>

#include "platform/foundation/run_loop.h"
#include "sandbox/form.h"
#include "sandbox/geo.h"
#include "sandbox/time_text.h"

namespace sandbox {

using foundation::Value;

namespace {

// Nearby drivers are those within 10 km, at most 20 of them, nearest first.
constexpr double kNearbyRadiusKm = 10;
constexpr size_t kNearbyMax = 20;

}  // namespace

Value successReply(Value data, Value pagination) {
  Value reply = {{"success", 1}, {"error_code", nullptr}, {"data", std::move(data)}};
  if (!pagination.is_null()) reply["pagination"] = std::move(pagination);
  return reply;
}

Value errorReply(int code, const std::string& message) {
  return {{"success", 0}, {"error_code", code}, {"data", Value::object()}, {"message", message}};
}

std::string envelopeText(const Value& reply) {
  // An indent of -1 gives compact text, and the replace handler substitutes U+FFFD for invalid
  // UTF-8 instead of throwing.
  return reply.dump(-1, ' ', false, Value::error_handler_t::replace);
}

Value onePage(size_t rows) {
  // For example, 7 rows give page 1 of 1 with rows 7 and total 7.
  return {{"page", 1}, {"rows", rows}, {"total", rows}, {"totalPage", 1}};
}

// Each entry holds the path, the identity rule, a Value handler and, for login, in-progress and
// history, a null handler followed by a text handler. Lookup is a linear exact match on the path.
const AppServer::Route AppServer::kRoutes[] = {
    {"owner/login", Identity::kNone, nullptr, &AppServer::login},
    {"owner/register", Identity::kNone, &AppServer::registerOwner},
    {"owner/update-profile", Identity::kRequired, &AppServer::updateProfile},
    {"owner/message-verify", Identity::kNone, &AppServer::messageVerify},
    {"owner/reset-password", Identity::kNone, &AppServer::resetPassword},
    {"owner/walker-types", Identity::kOptional, &AppServer::walkerTypes},
    {"owner/nearby-walkers", Identity::kOptional, &AppServer::nearbyWalkers},
    {"owner/order-created", Identity::kRequired, &AppServer::orderCreated},
    {"owner/batch-order-created", Identity::kRequired, &AppServer::batchOrderCreated},
    {"owner/order-cancelled", Identity::kRequired, &AppServer::orderCancelled},
    {"owner/order-in-progress", Identity::kRequired, nullptr, &AppServer::orderInProgress},
    {"owner/order-detail", Identity::kRequired, &AppServer::orderDetail},
    {"owner/track", Identity::kRequired, &AppServer::track},
    {"owner/order-terminated", Identity::kRequired, &AppServer::orderTerminated},
    {"owner/owner-confirmed", Identity::kRequired, &AppServer::ownerConfirmed},
    {"owner/set-walker-rating", Identity::kRequired, &AppServer::setWalkerRating},
    {"owner/history", Identity::kRequired, nullptr, &AppServer::history},
    {"taxi/running-detail", Identity::kOptional, &AppServer::taxiRunningDetail},
    {"coupon/coupon-list", Identity::kRequired, &AppServer::couponList},
    {"coupon/coupon-used", Identity::kRequired, &AppServer::couponUsed},
    {"promotion/promotion-list", Identity::kOptional, &AppServer::promotionList},
};

// A null clock or log is replaced, so clock_ and log_ are never null afterwards.
AppServer::AppServer(std::shared_ptr<Store> store, std::shared_ptr<foundation::Clock> clock,
                     std::shared_ptr<SandboxLog> log)
    : store_(std::move(store)),
      clock_(clock ? std::move(clock) : std::make_shared<foundation::RealClock>()),
      log_(log ? std::move(log) : std::make_shared<SandboxLog>()) {}

void AppServer::setBaseUrl(const std::string& baseUrl) {
  std::lock_guard lock(mutex_);
  baseUrl_ = baseUrl;
}

std::string AppServer::baseUrl() const {
  std::lock_guard lock(mutex_);
  return baseUrl_;
}

std::string AppServer::absoluteUrl(const std::string& path) const {
  if (path.empty() || path.find("://") != std::string::npos) return path;
  return baseUrl() + path;
}

void AppServer::setOrderListener(std::weak_ptr<OrderListener> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

void AppServer::setNotificationKeys(std::string alipayKey, std::string weChatKey) {
  std::lock_guard lock(mutex_);
  alipayKey_ = std::move(alipayKey);
  weChatKey_ = std::move(weChatKey);
}

std::pair<std::string, std::string> AppServer::notificationKeys() const {
  std::lock_guard lock(mutex_);
  return {alipayKey_, weChatKey_};
}

// Copies the listener under the lock and posts outside it. It skips posting when there is no
// listener, and it locks again on the main run loop, so a listener that has gone by then is
// skipped.
void AppServer::notifyOrderChanged(long long orderId) const {
  std::weak_ptr<OrderListener> listener;
  {
    std::lock_guard lock(mutex_);
    listener = listener_;
  }
  if (listener.expired()) return;
  foundation::RunLoop::main().post([listener, orderId] {
    if (auto l = listener.lock()) l->orderChanged(orderId);
  });
}

std::string AppServer::timeText(double secondsFromNow) const {
  return serverTime(clock_->now() + secondsFromNow);
}

Value AppServer::currentTime() const {
  return {{"date", timeText()}, {"timezone", serverTimeZoneName()}, {"timezone_type", 3}};
}

Value AppServer::withTime(Value order) const {
  order["current_time"] = currentTime();
  return order;
}

long long AppServer::identity(const Params& params, Value* error) const {
  auto id = params.find("owner_id");
  auto token = params.find("token");
  if (id == params.end() || token == params.end()) {
    *error = errorReply(kLoginExpired, "missing owner_id or token");
    return 0;
  }
  Form form(params);
  long long ownerId = form.integer("owner_id");
  // A malformed owner_id skips the store and counts as an unknown login.
  auto check =
      form.ok() ? store_->checkToken(ownerId, token->second, timeText()) : Store::TokenCheck::kUnknown;
  if (check == Store::TokenCheck::kValid) return ownerId;
  *error = check == Store::TokenCheck::kExpired ? errorReply(kTokenExpired, "the login has expired")
                                                : errorReply(kLoginExpired, "unknown login");
  return 0;
}

AppServer::Answer AppServer::answer(const std::string& rawPath, const Params& params) const {
  std::string path = rawPath.substr(std::min(rawPath.find_first_not_of('/'), rawPath.size()));
  const Route* route =
      std::find_if(std::begin(kRoutes), std::end(kRoutes), [&](const Route& r) { return path == r.path; });
  if (route == std::end(kRoutes)) return errorReply(kUnknownRequest, "unknown request " + path);

  long long ownerId = 0;
  // A guest route checks identity when either parameter is present, so sending only one of them
  // fails as missing.
  bool carriesIdentity = params.count("owner_id") > 0 || params.count("token") > 0;
  if (route->identity == Identity::kRequired || (route->identity == Identity::kOptional && carriesIdentity)) {
    Value error;
    ownerId = identity(params, &error);
    if (ownerId == 0) return error;
  }
  Form form(params);
  Answer reply = route->textHandler ? Answer((this->*route->textHandler)(form, ownerId))
                                    : Answer((this->*route->handler)(form, ownerId));
  // A form fault overrides whatever the handler returned, which lets a handler return nullptr
  // after a failed read.
  if (!form.ok()) return errorReply(kBadParameter, form.fault());
  return reply;
}

Value AppServer::handle(const std::string& path, const Params& params) const {
  Answer reply = answer(path, params);
  // Text answers are parsed back, so callers of handle always get a Value.
  if (auto* text = std::get_if<std::string>(&reply)) return Value::parse(*text);
  return std::get<Value>(std::move(reply));
}

AppServer::Response AppServer::respond(const Request& request) const {
  const std::string& raw = request.path;
  std::string path = raw.substr(std::min(raw.find_first_not_of('/'), raw.size()));
  // Payment notifications and pages are matched before the routes, and their responses bypass the
  // envelope.
  if (path == "payment/ali-notify-result") return aliNotify(request.params);
  if (path == "payment/wx-notify-result") return wxNotify(request.body);
  if (auto page = this->page(path)) return *page;
  Answer reply = answer(path, request.params);
  if (auto* text = std::get_if<std::string>(&reply)) return {200, kJsonContentType, std::move(*text)};
  return {200, kJsonContentType, envelopeText(std::get<Value>(reply))};
}

std::optional<Value> AppServer::ownOrder(Form& form, long long ownerId, Value* error) const {
  long long orderId = form.integer("order_id");
  if (!form.ok()) {
    *error = errorReply(kBadParameter, form.fault());
    return std::nullopt;
  }
  auto order = store_->order(orderId);
  // An ownerId of 0 skips the owner check. Another customer's order answers the same as a missing
  // one.
  if (!order || (ownerId != 0 && foundation::integerOf((*order)["owner_id"]) != ownerId)) {
    *error = errorReply(kUnknownOrder, "no such order");
    return std::nullopt;
  }
  return order;
}

void AppServer::releaseDriver(const Value& order) const {
  // Does nothing without a walker_id or for an unknown walker. Otherwise it marks the walker
  // available and stores it back.
  if (!foundation::hasValue(order, "walker_id")) return;
  auto walker = store_->walker(foundation::integerOf(order["walker_id"]));
  if (!walker) return;
  (*walker)["is_available"] = 1;
  store_->putWalker(std::move(*walker));
}

Value AppServer::walkerTypes(Form& form, long long) const {
  // Read only for the form's checks; the list does not depend on them.
  form.optionalNumber("longitude");
  form.optionalNumber("latitude");
  Value types = Value::array();
  for (auto& type : store_->walkerTypes()) {
    type["icon"] = absoluteUrl(type.value("icon", ""));
    types.push_back(std::move(type));
  }
  return successReply({{"walker_types", std::move(types)}});
}

Value AppServer::nearbyWalkers(Form& form, long long) const {
  Position here{form.latitude("latitude"), form.longitude("longitude")};
  long long type = form.integer("type");
  // answer turns this into a bad-parameter reply.
  if (!form.ok()) return nullptr;
  if (!store_->walkerType(type)) return errorReply(kBadParameter, "unknown car type");
  std::vector<std::pair<double, Value>> near;
  for (auto& walker : store_->walkers()) {
    if (foundation::integerOf(walker["type"]) != type || foundation::integerOf(walker["is_available"]) != 1)
      continue;
    double km = distanceKm(
        here, {foundation::numberOf(walker["latitude"]), foundation::numberOf(walker["longitude"])});
    // Inclusive, so a driver exactly 10 km away is listed.
    if (km <= kNearbyRadiusKm) near.emplace_back(km, std::move(walker));
  }
  // A stable sort keeps the store's order among drivers at equal distance.
  std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Value walkers = Value::array();
  for (size_t i = 0; i < near.size() && i < kNearbyMax; ++i) walkers.push_back(std::move(near[i].second));
  return successReply({{"walkers", std::move(walkers)}});
}

}  // namespace sandbox
