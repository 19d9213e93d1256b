#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/foundation/clock.h"
#include "platform/foundation/value.h"
#include "sandbox/store.h"

namespace sandbox {

// Error codes of the reply envelope.
enum ErrorCode : int {
  kUnknownRequest = 4000,  // a path the sandbox does not serve
  kLoginExpired = 4003,    // "owner_id"/"token" missing, unknown or not matching
  kUnknownPhone = 4005,
  kWrongPassword = 4007,
};

// The reply envelope: {"success": 1, "error_code": null, "data": data} (plus "pagination" when given).
foundation::Value successReply(foundation::Value data, foundation::Value pagination = nullptr);
// {"success": 0, "error_code": code, "data": {}}; a code of 0 sends a null "error_code".
foundation::Value errorReply(int code);

// The app server's requests, apart from HTTP: a path (leading slashes ignored, so "/owner/x" and
// "owner/x" are the same request) and its form parameters give the reply envelope.
// Every path that carries "owner_id" or "token" must carry both, matching a signed-in customer, or the
// reply is error 4003; paths that read a customer's data require them.
class AppServer {
 public:
  using Params = std::map<std::string, std::string>;

  AppServer(std::shared_ptr<Store> store, std::shared_ptr<foundation::Clock> clock);

  foundation::Value handle(const std::string& path, const Params& params) const;
  Store& store() const { return *store_; }
  // The server's time as "yyyy-MM-dd HH:mm:ss" in China Standard Time (UTC+8).
  std::string timeText(double secondsFromNow = 0) const;

 private:
  // The signed-in customer's id when the request's identity is valid, else 0.
  long long identity(const Params& params) const;
  foundation::Value login(const Params& params) const;
  foundation::Value walkerTypes(const Params& params) const;
  foundation::Value orderDetail(long long ownerId, const Params& params) const;
  foundation::Value currentTime() const;

  std::shared_ptr<Store> store_;
  std::shared_ptr<foundation::Clock> clock_;
};

}  // namespace sandbox
