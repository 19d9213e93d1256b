/*
 * Builds the request dictionaries many calls share: a customer identity from given or stored
 * values, optionally with an order id added.
 */
#include "server/request_params.h"

#include "platform/foundation/preferences.h"
#include "store/user_defaults_keys.h"

namespace tlvo {

using foundation::Value;

Value RequestParams::identity(const Value& ownerId, const Value& token) {
  Value params = Value::object();
  // A null id or token adds no key, so a guest's identity is an empty object.
  if (!ownerId.is_null()) params["owner_id"] = ownerId;
  if (!token.is_null()) params["token"] = token;
  return params;
}

Value RequestParams::storedIdentity() {
  auto& preferences = foundation::Preferences::standard();
  return identity(preferences.objectForKey(UserDefaultsKeys::kUserId),
                  preferences.objectForKey(UserDefaultsKeys::kUserToken));
}

Value RequestParams::orderIdentity(const Value& ownerId, const Value& token, const Value& orderId) {
  Value params = identity(ownerId, token);
  // Unlike the identity keys, order_id is set even when orderId is null.
  params["order_id"] = orderId;
  return params;
}

Value RequestParams::storedOrderIdentity(const Value& orderId) {
  Value params = storedIdentity();
  params["order_id"] = orderId;
  return params;
}

}  // namespace tlvo
