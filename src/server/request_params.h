#pragma once

#include "platform/foundation/value.h"

namespace tlvo {

// The parameters that many requests to the app server share, built one way.
class RequestParams {
 public:
  // The customer's identity: {"owner_id": ownerId, "token": token}, each left out when null (a
  // guest, or a login that stored none).
  static foundation::Value identity(const foundation::Value& ownerId, const foundation::Value& token);
  // The same from the stored login: the preferences "userid" and "usertoken".
  static foundation::Value storedIdentity();
  // The identity and "order_id", the id sent as given (a number, or a text as an order holds it).
  static foundation::Value orderIdentity(const foundation::Value& ownerId, const foundation::Value& token,
                                         const foundation::Value& orderId);
  static foundation::Value storedOrderIdentity(const foundation::Value& orderId);
};

}  // namespace tlvo
