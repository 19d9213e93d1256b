// The account requests: login, registration with an SMS code, password reset, profile update.
#include <cstdio>

#include "platform/foundation/random.h"
#include "sandbox/app_server.h"
#include "sandbox/digest.h"
#include "sandbox/form.h"

namespace sandbox {

using foundation::Value;

namespace {

constexpr double kTokenLifetimeSeconds = 30 * 24 * 3600;
constexpr double kVerifyCodeLifetimeSeconds = 10 * 60;

// The customer record as the customer's own replies show it: no login secrets.
Value ownView(Value owner) {
  owner.erase("token");
  owner.erase("token_expiry");
  return owner;
}

}  // namespace

// Written as text: the orders go into the reply as the store keeps them, each read and written once.
std::string AppServer::login(Form& form, long long) const {
  std::string phone = form.text("phone");
  std::string password = form.text("password");
  if (!form.ok()) return {};
  auto guard = store_->lock();
  auto owner = store_->ownerByPhone(phone);
  if (!owner) return errorReply(kUnknownPhone, "no account with this phone").dump();
  long long id = foundation::integerOf((*owner)["id"]);
  guard.unlock();  // the password's hash takes long: the store serves the other requests meanwhile
  if (!store_->passwordMatches(id, password)) return errorReply(kWrongPassword, "wrong password").dump();
  guard.lock();
  store_->issueToken(id, timeText(kTokenLifetimeSeconds));
  // The envelope of successReply, its keys in the same order.
  return R"({"data":{"orders":)" + store_->ordersOfOwnerJson(id, {{"current_time", currentTime()}}) +
         R"(,"owner":)" + store_->owner(id)->dump() + R"(},"error_code":null,"success":1})";
}

Value AppServer::messageVerify(Form& form, long long) const {
  std::string phone = form.phone("phone");
  if (!form.ok()) return nullptr;
  char code[8];
  std::snprintf(code, sizeof code, "%06d", foundation::Random::shared()->uniform(1000000));
  long long verifyId = store_->addVerifyCode(phone, code, now());
  log_->write(timeText() + " SMS to " + phone + ": 您的验证码是" + code + " (verify_id " +
              std::to_string(verifyId) + ")");
  return successReply({{"verify_id", verifyId}});
}

std::optional<Value> AppServer::checkVerifyCode(Form& form, const std::string& phone) const {
  // No code asked for yet: the app leaves the id out, and the code cannot be right.
  if (!form.has("verify_id")) return errorReply(kWrongVerifyCode, "wrong SMS code");
  long long verifyId = form.integer("verify_id");
  std::string code = form.text("verify_code");
  if (!form.ok()) return std::nullopt;
  auto sent = store_->verifyCode(verifyId);
  if (!sent || sent->used || sent->phone != phone || !sameSecret(sent->code, code) ||
      now() - sent->sentAt > kVerifyCodeLifetimeSeconds) {
    return errorReply(kWrongVerifyCode, "wrong SMS code");
  }
  store_->useVerifyCode(verifyId);
  return std::nullopt;
}

Value AppServer::registerOwner(Form& form, long long) const {
  std::string phone = form.phone("phone");
  std::string password = form.text("password", true);
  std::string name = form.text("name", true);
  std::string portrait = form.optionalText("portrait");
  auto guard = store_->lock();
  if (form.ok() && store_->ownerByPhone(phone))
    return errorReply(kPhoneRegistered, "the phone has an account");
  auto refused = checkVerifyCode(form, phone);
  if (!form.ok()) return nullptr;
  if (refused) return *refused;
  std::string at = timeText();
  Value owner = {{"name", name},         {"phone", phone},       {"email", ""},
                 {"portrait", portrait}, {"address", ""},        {"current_address", ""},
                 {"city", ""},           {"province", ""},       {"country", "中国"},
                 {"latitude", 0},        {"longitude", 0},       {"identify_card_number", ""},
                 {"login_by", "phone"},  {"device_type", "ios"}, {"device_token", ""},
                 {"rating", 5},          {"token", ""},          {"token_expiry", ""},
                 {"created_at", at},     {"updated_at", at},     {"deleted_at", nullptr}};
  long long id = store_->createOwner(owner, password);
  log_->write(at + " registered customer " + std::to_string(id) + " (" + phone + ")");
  Value reply = successReply({{"owner", ownView(*store_->owner(id))}});
  reply["name"] = name;  // the app greets the new customer with the top-level name
  return reply;
}

Value AppServer::resetPassword(Form& form, long long) const {
  std::string phone = form.phone("phone");
  std::string password = form.text("password", true);
  auto guard = store_->lock();
  auto owner = form.ok() ? store_->ownerByPhone(phone) : std::nullopt;
  if (form.ok() && !owner) return errorReply(kUnknownPhone, "no account with this phone");
  auto refused = checkVerifyCode(form, phone);
  if (!form.ok()) return nullptr;
  if (refused) return *refused;
  store_->setPassword(foundation::integerOf((*owner)["id"]), password);
  return successReply(Value::object());
}

Value AppServer::updateProfile(Form& form, long long ownerId) const {
  // The phone is shown but cannot be changed; a differing one is ignored.
  store_->updateOwner(ownerId, [&](Value& owner) {
    for (const char* key : {"name", "email", "portrait"}) {
      if (form.has(key)) owner[key] = form.optionalText(key);
    }
    owner["updated_at"] = timeText();
  });
  return successReply({{"owner", ownView(*store_->owner(ownerId))}});
}

}  // namespace sandbox
