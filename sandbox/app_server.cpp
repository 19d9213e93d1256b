#include "sandbox/app_server.h"

#include <algorithm>
#include <ctime>

namespace sandbox {

using foundation::Value;

namespace {

constexpr double kTokenLifetimeSeconds = 30 * 24 * 3600;
constexpr long kChinaOffsetSeconds = 8 * 3600;

std::string param(const AppServer::Params& params, const std::string& key) {
  auto it = params.find(key);
  return it == params.end() ? std::string() : it->second;
}

}  // namespace

Value successReply(Value data, Value pagination) {
  Value reply = {{"success", 1}, {"error_code", nullptr}, {"data", std::move(data)}};
  if (!pagination.is_null()) reply["pagination"] = std::move(pagination);
  return reply;
}

Value errorReply(int code) {
  return {{"success", 0}, {"error_code", code == 0 ? Value() : Value(code)}, {"data", Value::object()}};
}

AppServer::AppServer(std::shared_ptr<Store> store, std::shared_ptr<foundation::Clock> clock)
    : store_(std::move(store)),
      clock_(clock ? std::move(clock) : std::make_shared<foundation::RealClock>()) {}

std::string AppServer::timeText(double secondsFromNow) const {
  std::time_t t = static_cast<std::time_t>(clock_->now() + secondsFromNow) + kChinaOffsetSeconds;
  std::tm parts{};
  gmtime_r(&t, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

Value AppServer::currentTime() const {
  return {{"date", timeText()}, {"timezone", "Asia/Shanghai"}, {"timezone_type", 3}};
}

long long AppServer::identity(const Params& params) const {
  auto ownerId = static_cast<long long>(foundation::leadingNumber(param(params, "owner_id")));
  std::string token = param(params, "token");
  return ownerId > 0 && store_->checkToken(ownerId, token, timeText()) == Store::TokenCheck::kValid ? ownerId
                                                                                                    : 0;
}

Value AppServer::handle(const std::string& rawPath, const Params& params) const {
  std::string path = rawPath.substr(std::min(rawPath.find_first_not_of('/'), rawPath.size()));
  bool carriesIdentity = params.count("owner_id") > 0 || params.count("token") > 0;
  long long ownerId = carriesIdentity ? identity(params) : 0;
  if (carriesIdentity && ownerId == 0) return errorReply(kLoginExpired);

  if (path == "owner/login") return login(params);
  if (path == "owner/walker-types") return walkerTypes(params);
  if (path == "owner/order-detail") {
    return ownerId == 0 ? errorReply(kLoginExpired) : orderDetail(ownerId, params);
  }
  return errorReply(kUnknownRequest);
}

Value AppServer::login(const Params& params) const {
  auto owner = store_->ownerByPhone(param(params, "phone"));
  if (!owner) return errorReply(kUnknownPhone);
  long long id = owner->value("id", 0LL);
  if (!store_->passwordMatches(id, param(params, "password"))) return errorReply(kWrongPassword);
  store_->issueToken(id, timeText(kTokenLifetimeSeconds));
  Value record = *store_->owner(id);
  Value orders = Value::array();
  for (auto& order : store_->ordersOfOwner(id)) {
    order["current_time"] = currentTime();
    orders.push_back(std::move(order));
  }
  return successReply({{"owner", std::move(record)}, {"orders", std::move(orders)}});
}

Value AppServer::walkerTypes(const Params&) const {
  Value types = Value::array();
  for (auto& type : store_->walkerTypes()) types.push_back(std::move(type));
  return successReply({{"walker_types", std::move(types)}});
}

Value AppServer::orderDetail(long long ownerId, const Params& params) const {
  auto orderId = static_cast<long long>(foundation::leadingNumber(param(params, "order_id")));
  auto order = store_->order(orderId);
  if (!order || order->value("owner_id", 0LL) != ownerId) return errorReply(0);
  (*order)["current_time"] = currentTime();
  return successReply({{"order", std::move(*order)}});
}

}  // namespace sandbox
