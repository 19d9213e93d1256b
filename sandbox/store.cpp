#include "sandbox/store.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <stdexcept>

namespace sandbox {

using foundation::Value;

namespace {

std::string hex(const unsigned char* bytes, size_t n) {
  std::string out;
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    out += two;
  }
  return out;
}

std::string randomHex(size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1) {
    throw std::runtime_error("no random bytes for a token");
  }
  return hex(buffer.data(), buffer.size());
}

// What an order shows of its customer: the owner record without the login secrets.
Value publicOwner(const Value& owner) {
  Value out = owner;
  out.erase("token");
  out.erase("token_expiry");
  return out;
}

struct Tariff {
  int id;
  const char* name;
  const char* basePrice;
  int baseMiles;
  const char* perKilometer;
  const char* perMinute;
  int freeLoadingMinutes;
  int loadingUnit;
  const char* perLoadingUnit;
  const char* size;
  const char* weight;
  int isDefault;
  int priority;
};

Value walkerType(const Tariff& t) {
  return {{"id", t.id},
          {"name", t.name},
          {"base_price", t.basePrice},
          {"base_miles", t.baseMiles},
          {"price_per_kilometer", t.perKilometer},
          {"price_per_minute", t.perMinute},
          {"free_loading_minute", t.freeLoadingMinutes},
          {"loading_time_unit", t.loadingUnit},
          {"price_per_loading_time_unit", t.perLoadingUnit},
          {"size", t.size},
          {"weight", t.weight},
          {"is_default", t.isDefault},
          {"priority", t.priority},
          {"locale_id", 1},
          {"icon", ""},
          {"created_at", "2025-05-01 09:00:00"},
          {"updated_at", "2025-05-01 09:00:00"}};
}

Value walker(const char* id, const char* name, const char* phone, const char* plate, int type, double rating,
             double latitude, double longitude) {
  return {{"id", id},
          {"name", name},
          {"phone", phone},
          {"car_num", plate},
          {"type", type},
          {"rating", rating},
          {"latitude", latitude},
          {"longitude", longitude},
          {"portrait", ""},
          {"current_address", "深圳市福田区"},
          {"address", "深圳市"},
          {"car_num_pic", ""},
          {"car_pic", ""},
          {"car_type_description", ""},
          {"driver_num", ""},
          {"driver_num_pic", ""},
          {"email", ""},
          {"id_card_back", ""},
          {"id_card_front", ""},
          {"identify_card_number", ""},
          {"is_active", 1},
          {"is_approved", 1},
          {"is_available", 1},
          {"license_num", ""},
          {"license_pic", ""},
          {"locale_id", 1},
          {"login_by", "phone"},
          {"recommend_by", ""},
          {"device_type", "android"},
          {"device_token", ""},
          {"token", ""},
          {"token_expiry", ""},
          {"created_at", "2025-05-02 09:00:00"},
          {"updated_at", "2025-05-02 09:00:00"},
          {"deleted_at", nullptr}};
}

struct BillSpec {
  long long id;
  long long orderId;
  const Tariff& tariff;
  double distance;
  double loadingMinutes;
  double walkingMinutes;
  double tip;
};

double money(double v) {
  return static_cast<double>(static_cast<long long>(v * 100 + 0.5)) / 100;
}

Value bill(const BillSpec& b, long long ownerId, long long walkerId, const char* at) {
  double basePrice = std::stod(b.tariff.basePrice);
  double extraKm = b.distance > b.tariff.baseMiles ? b.distance - b.tariff.baseMiles : 0;
  double distanceCost = money(extraKm * std::stod(b.tariff.perKilometer));
  double chargedLoading =
      b.loadingMinutes > b.tariff.freeLoadingMinutes ? b.loadingMinutes - b.tariff.freeLoadingMinutes : 0;
  double units =
      b.tariff.loadingUnit > 0
          ? static_cast<long long>((chargedLoading + b.tariff.loadingUnit - 1) / b.tariff.loadingUnit)
          : 0;
  double loadingCost = money(units * std::stod(b.tariff.perLoadingUnit));
  double timeCost = money(b.walkingMinutes * std::stod(b.tariff.perMinute));
  return {{"id", b.id},
          {"order_id", b.orderId},
          {"owner_id", ownerId},
          {"walker_id", walkerId},
          {"base_miles", b.tariff.baseMiles},
          {"base_price", basePrice},
          {"distance", b.distance},
          {"distance_cost", distanceCost},
          {"free_loading_minute", b.tariff.freeLoadingMinutes},
          {"loading_time", b.loadingMinutes},
          {"loading_time_unit", b.tariff.loadingUnit},
          {"loading_cost", loadingCost},
          {"price_per_kilometer", std::stod(b.tariff.perKilometer)},
          {"price_per_loading_time_unit", std::stod(b.tariff.perLoadingUnit)},
          {"price_per_minute", std::stod(b.tariff.perMinute)},
          {"walking_time", b.walkingMinutes},
          {"time_cost", timeCost},
          {"other_fee", b.tip},
          {"total", money(basePrice + distanceCost + loadingCost + timeCost + b.tip)},
          {"goods_price", 0},
          {"remark", ""},
          {"created_at", at},
          {"updated_at", at}};
}

struct Place {
  const char* address;
  double latitude;
  double longitude;
};

const Place kFutian = {"深圳市福田区深南大道6008号", 22.543096, 114.057865};
const Place kNanshan = {"深圳市南山区科技园南区", 22.531456, 113.946832};
const Place kLuohu = {"深圳市罗湖区东门步行街", 22.548389, 114.118521};
const Place kBaoan = {"深圳市宝安区宝安中心", 22.555125, 113.883762};
const Place kLonggang = {"深圳市龙岗区龙城广场", 22.720968, 114.246899};

Value batchStop(long long id, long long orderId, int sequence, const Place& from, const Place& to,
                double distance, const char* receiver, long long receiverPhone, int status, const char* at) {
  return {{"id", id},
          {"order_id", orderId},
          {"sequence", sequence},
          {"starting_address", from.address},
          {"starting_latitude", from.latitude},
          {"starting_longitude", from.longitude},
          {"destination_address", to.address},
          {"destination_latitude", to.latitude},
          {"destination_longitude", to.longitude},
          {"distance", distance},
          {"receiver_name", receiver},
          {"receiver_phone", receiverPhone},
          {"remark", ""},
          {"status", status},
          {"created_at", at},
          {"updated_at", at}};
}

struct OrderSpec {
  long long id;
  long long ownerId;
  const Tariff& tariff;
  int status;
  int paymentMode;
  int paymentStatus;
  const Place& from;
  const Place& to;
  double distance;
  double tip;
  const char* createdAt;
};

Value orderRecord(const OrderSpec& o) {
  return {{"id", o.id},
          {"owner_id", o.ownerId},
          {"type", o.tariff.id},
          {"order_type", o.tariff.id == 7 ? 2 : 1},
          {"status", o.status},
          {"payment_mode", o.paymentMode},
          {"payment_status", o.paymentStatus},
          {"starting_address", o.from.address},
          {"starting_latitude", o.from.latitude},
          {"starting_longitude", o.from.longitude},
          {"destination_address", o.to.address},
          {"destination_latitude", o.to.latitude},
          {"destination_longitude", o.to.longitude},
          {"estimate_distance", o.distance},
          {"estimate_time", static_cast<long long>(o.distance * 3)},
          {"base_price", std::stod(o.tariff.basePrice)},
          {"other_fee", o.tip},
          {"remark", ""},
          {"order_start_time", o.createdAt},
          {"created_at", o.createdAt},
          {"updated_at", o.createdAt},
          {"order_broadcast_at", o.createdAt},
          {"rating", 0},
          {"owner_confirmed", 0},
          {"voice", ""},
          {"picture", ""},
          {"walk_locations", Value::array()},
          {"batch_orders", Value::array()}};
}

const Tariff kTariffs[] = {
    {1, "小面包车", "30", 5, "3", "0.5", 30, 10, "5", "1.8米×1.2米×1.1米", "0.6吨", 1, 1},
    {2, "中面包车", "40", 5, "4", "0.5", 30, 10, "5", "2.7米×1.4米×1.2米", "1吨", 0, 2},
    {3, "小货车", "55", 5, "5", "0.6", 30, 10, "8", "4.2米×1.8米×1.8米", "1.5吨", 0, 3},
    {4, "中货车", "80", 5, "6", "0.8", 30, 10, "10", "4.2米×2.0米×1.9米", "3吨", 0, 4},
    {7, "出租车", "10", 2, "2.6", "0.5", 0, 1, "0", "4座", "", 0, 5},
};

}  // namespace

Store::Store() {
  seed();
}

std::string Store::passwordDigest(const std::string& salt, const std::string& password) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  std::string input = salt + password;
  EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr);
  return hex(digest, length);
}

void Store::seed() {
  for (const auto& t : kTariffs) walkerTypes_.push_back(walkerType(t));
  const Tariff& van = kTariffs[0];
  const Tariff& midVan = kTariffs[1];
  const Tariff& truck = kTariffs[2];
  const Tariff& taxi = kTariffs[4];

  Value demo = {{"id", kDemoOwnerId},
                {"name", "演示用户"},
                {"phone", kDemoPhone},
                {"email", "demo@tlvo.test"},
                {"portrait", ""},
                {"address", "深圳市福田区"},
                {"current_address", kFutian.address},
                {"city", "深圳市"},
                {"province", "广东省"},
                {"country", "中国"},
                {"latitude", kFutian.latitude},
                {"longitude", kFutian.longitude},
                {"identify_card_number", ""},
                {"login_by", "phone"},
                {"device_type", "ios"},
                {"device_token", ""},
                {"rating", 5},
                {"token", ""},
                {"token_expiry", ""},
                {"created_at", "2025-06-01 10:00:00"},
                {"updated_at", "2025-06-01 10:00:00"},
                {"deleted_at", nullptr}};
  putOwner(demo, kDemoPassword);
  Value other = demo;
  other["id"] = 58;
  other["name"] = "测试用户";
  other["phone"] = "13900000000";
  other["email"] = "other@tlvo.test";
  putOwner(other, "654321");

  walkers_[301] = walker("301", "张师傅", "13700000001", "粤B12345", van.id, 4.8, 22.540512, 114.051233);
  walkers_[302] = walker("302", "李师傅", "13700000002", "粤B67890", truck.id, 4.6, 22.538001, 113.960412);
  walkers_[303] = walker("303", "王师傅", "13700000003", "粤BT8888", taxi.id, 4.9, 22.546210, 114.060002);

  // A finished two-stop cargo order, paid and rated.
  Value done =
      orderRecord({101, kDemoOwnerId, van, 10, 2, 1, kFutian, kLuohu, 12.4, 10, "2025-12-20 09:30:00"});
  done["walker_id"] = 301;
  done["rating"] = 5;
  done["walker_accepted_at"] = "2025-12-20 09:31:10";
  done["walker_arrived_at"] = "2025-12-20 09:45:00";
  done["walk_started_at"] = "2025-12-20 10:25:00";
  done["walk_completed_at"] = "2025-12-20 11:00:00";
  done["bill"] = bill({1101, 101, van, 12.4, 40, 35, 10}, kDemoOwnerId, 301, "2025-12-20 11:00:00");
  done["estimate_bill"] = bill({1102, 101, van, 12, 0, 30, 10}, kDemoOwnerId, 301, "2025-12-20 09:30:00");
  done["distance_cost"] = done["bill"]["distance_cost"];
  done["time_cost"] = done["bill"]["time_cost"];
  done["total_cost"] = done["bill"]["total"];
  done["batch_orders"] = {
      batchStop(5101, 101, 1, kFutian, kNanshan, 6.1, "陈先生", 13600000001, 10, "2025-12-20 09:30:00"),
      batchStop(5102, 101, 2, kNanshan, kLuohu, 6.3, "刘女士", 13600000002, 10, "2025-12-20 09:30:00")};
  done["walk_locations"] = {{{"latitude", 22.543096}, {"longitude", 114.057865}, {"distance", 0}},
                            {{"latitude", 22.545800}, {"longitude", 114.089120}, {"distance", 3.3}},
                            {{"latitude", 22.548389}, {"longitude", 114.118521}, {"distance", 6.3}}};
  putOrder(done);

  // A three-stop cargo order under way, paid on delivery.
  Value running =
      orderRecord({102, kDemoOwnerId, truck, 5, 1, 0, kNanshan, kLonggang, 48.2, 0, "2026-01-01 08:10:00"});
  running["walker_id"] = 302;
  running["walker_accepted_at"] = "2026-01-01 08:12:00";
  running["walker_arrived_at"] = "2026-01-01 08:30:00";
  running["walk_started_at"] = "2026-01-01 08:55:00";
  running["estimate_bill"] =
      bill({1201, 102, truck, 48.2, 0, 90, 0}, kDemoOwnerId, 302, "2026-01-01 08:10:00");
  running["total_cost"] = running["estimate_bill"]["total"];
  running["batch_orders"] = {
      batchStop(5201, 102, 1, kNanshan, kBaoan, 10.2, "赵先生", 13600000003, 6, "2026-01-01 08:10:00"),
      batchStop(5202, 102, 2, kBaoan, kFutian, 22.0, "孙女士", 13600000004, 5, "2026-01-01 08:10:00"),
      batchStop(5203, 102, 3, kFutian, kLonggang, 16.0, "周先生", 13600000005, 1, "2026-01-01 08:10:00")};
  running["walk_locations"] = {{{"latitude", 22.531456}, {"longitude", 113.946832}, {"distance", 0}},
                               {{"latitude", 22.555125}, {"longitude", 113.883762}, {"distance", 10.2}}};
  putOrder(running);

  // A taxi ride waiting for payment.
  Value ride =
      orderRecord({103, kDemoOwnerId, taxi, 7, 2, 0, kFutian, kNanshan, 13.5, 0, "2025-12-31 20:00:00"});
  ride["walker_id"] = 303;
  ride["walker_accepted_at"] = "2025-12-31 20:01:00";
  ride["walker_arrived_at"] = "2025-12-31 20:07:00";
  ride["walk_started_at"] = "2025-12-31 20:09:00";
  ride["walk_completed_at"] = "2025-12-31 20:40:00";
  ride["bill"] = bill({1301, 103, taxi, 13.5, 0, 31, 0}, kDemoOwnerId, 303, "2025-12-31 20:40:00");
  ride["distance_cost"] = ride["bill"]["distance_cost"];
  ride["time_cost"] = ride["bill"]["time_cost"];
  ride["total_cost"] = ride["bill"]["total"];
  putOrder(ride);

  // A cargo order still looking for a driver, and a cancelled one.
  Value waiting =
      orderRecord({104, kDemoOwnerId, midVan, 1, 2, 0, kLuohu, kBaoan, 25.7, 5, "2026-01-01 07:58:00"});
  waiting["batch_orders"] = {
      batchStop(5401, 104, 1, kLuohu, kBaoan, 25.7, "吴先生", 13600000006, 1, "2026-01-01 07:58:00")};
  putOrder(waiting);
  Value cancelled =
      orderRecord({105, kDemoOwnerId, van, -3, 2, 0, kFutian, kBaoan, 19.8, 0, "2025-12-28 14:00:00"});
  putOrder(cancelled);

  // The other customer's order.
  Value others = orderRecord({201, 58, midVan, 2, 2, 0, kLonggang, kLuohu, 20.1, 0, "2026-01-01 07:40:00"});
  others["walker_id"] = 301;
  others["walker_accepted_at"] = "2026-01-01 07:41:00";
  putOrder(others);
}

void Store::putOwner(Value owner, const std::string& password) {
  std::lock_guard lock(mutex_);
  long long id = owner.value("id", 0LL);
  Account& account = owners_[id];
  account.record = std::move(owner);
  account.salt = randomHex(16);
  account.digest = passwordDigest(account.salt, password);
}

void Store::putOrder(Value order) {
  std::lock_guard lock(mutex_);
  long long id = order.value("id", 0LL);
  orders_[id] = std::move(order);
}

std::optional<Value> Store::ownerByPhone(const std::string& phone) const {
  std::lock_guard lock(mutex_);
  for (const auto& [id, account] : owners_) {
    if (account.record.value("phone", "") == phone) return account.record;
  }
  return std::nullopt;
}

std::optional<Value> Store::owner(long long ownerId) const {
  std::lock_guard lock(mutex_);
  auto it = owners_.find(ownerId);
  if (it == owners_.end()) return std::nullopt;
  return it->second.record;
}

bool Store::passwordMatches(long long ownerId, const std::string& password) const {
  std::lock_guard lock(mutex_);
  auto it = owners_.find(ownerId);
  return it != owners_.end() && passwordDigest(it->second.salt, password) == it->second.digest;
}

std::string Store::issueToken(long long ownerId, const std::string& expiry) {
  std::string token = randomHex(16);
  std::lock_guard lock(mutex_);
  auto it = owners_.find(ownerId);
  if (it == owners_.end()) return "";
  it->second.record["token"] = token;
  it->second.record["token_expiry"] = expiry;
  return token;
}

bool Store::tokenMatches(long long ownerId, const std::string& token) const {
  std::lock_guard lock(mutex_);
  auto it = owners_.find(ownerId);
  if (it == owners_.end() || token.empty()) return false;
  return it->second.record.value("token", "") == token;
}

std::vector<Value> Store::walkerTypes() const {
  std::lock_guard lock(mutex_);
  return walkerTypes_;
}

std::vector<Value> Store::ordersOfOwner(long long ownerId) const {
  std::lock_guard lock(mutex_);
  std::vector<Value> out;
  for (const auto& [id, o] : orders_) {
    if (o.value("owner_id", 0LL) == ownerId) out.push_back(composed(o));
  }
  return out;
}

std::optional<Value> Store::order(long long orderId) const {
  std::lock_guard lock(mutex_);
  auto it = orders_.find(orderId);
  if (it == orders_.end()) return std::nullopt;
  return composed(it->second);
}

Value Store::composed(const Value& order) const {
  Value out = order;
  if (auto owner = owners_.find(out.value("owner_id", 0LL)); owner != owners_.end()) {
    out["owner"] = publicOwner(owner->second.record);
  }
  if (out.contains("walker_id")) {
    if (auto w = walkers_.find(out.value("walker_id", 0LL)); w != walkers_.end()) out["walker"] = w->second;
  }
  return out;
}

}  // namespace sandbox
