/*
 * Fills a store with the demo's car types, customers, orders, drivers, coupons and promotions,
 * dated from the moment the store is made. DemoDates moves each written date to that moment. The
 * record builders turn the constant tables into Values. seedDemoData stores the types, the owners
 * and the orders first. It stores the drivers after that, because which drivers are free depends
 * on the orders that keep them busy. Coupons and promotions come last. seededDriverSpots reads the
 * same driver table for starting positions.
 */
#include "sandbox/seed.h"

#include <set>
#include <stdexcept>

#include "platform/foundation/date_formatter.h"
#include "sandbox/billing.h"
#include "sandbox/car_icons.h"
#include "sandbox/store.h"
#include "sandbox/time_text.h"

namespace sandbox {

using foundation::Value;

namespace {

// The demo's dates. The seed is written as a store made at 2026-01-01 08:00:00 in the sandbox's zone (the
// script clock's start in the demo city) sees it; a store made at another instant has them from that
// instant, in the same text form:
// - a recent time (the orders of the moment: 104 sent, 201 to 205 just taken) keeps its distance from the
//   instant;
// - a dated time keeps its time of day and its distance in days from the demo's day, the instant's day, or
//   the day before when the instant is earlier in the day than 08:00: made at dawn, the demo's morning (102
//   under way since 08:55) is yesterday's, not one still to come.
class DemoDates {
 public:
  // days_ is the calendar-day distance from the demo day to the instant's day. For example, made
  // on 2026-01-03 at 06:00:00, it starts at 2.
  explicit DemoDates(double madeAt) : days_(dayNumber(serverTime(madeAt).substr(0, 10)) - dayNumber(kDay)) {
    // The time-of-day texts are compared as fixed-width text. In the example, 06:00:00 sorts
    // before 08:00:00, so days_ drops to 1.
    if (serverTime(madeAt).substr(11) < kDayStarts) --days_;
    // shift_ is the exact number of seconds from the demo's 08:00:00 to the instant. In the
    // example, that is two days less two hours.
    shift_ = madeAt - read(std::string(kDay) + " " + kDayStarts);
  }

  // With that shift, 2026-01-01 07:58:00 becomes 2026-01-03 05:58:00.
  std::string recent(const std::string& written) const { return serverTime(read(written) + shift_); }

  // Rebuilds the date from its day number plus days_ and keeps the written text from the space
  // onward. In the example, 2026-01-01 08:10:00 becomes 2026-01-02 08:10:00.
  std::string dated(const std::string& written) const {
    return dayFormatter().stringFromDate((dayNumber(written.substr(0, 10)) + days_) * kSecondsADay) +
           written.substr(10);
  }

 private:
  static constexpr const char* kDay = "2026-01-01";
  static constexpr const char* kDayStarts = "08:00:00";
  static constexpr double kSecondsADay = 86400;

  // Dates are read and written in UTC, so every day is exactly 86400 seconds and day numbers
  // divide evenly.
  static foundation::DateFormatter dayFormatter() {
    foundation::DateFormatter f("yyyy-MM-dd");
    f.setTimeZone(foundation::TimeZone::utc());
    return f;
  }
  // Gives the number of days since 1970 for a "yyyy-MM-dd" text.
  static long long dayNumber(const std::string& date) {
    return static_cast<long long>(read(date, dayFormatter()) / kSecondsADay);
  }
  // A seeded date or time that does not parse throws logic_error, so a bad seed entry stops the
  // seeding instead of storing a wrong date.
  static double read(const std::string& text, const foundation::DateFormatter& f) {
    auto at = f.dateFromString(text);
    if (!at) throw std::logic_error("a seeded date does not read: " + text);
    return *at;
  }
  static double read(const std::string& written) {
    auto at = parseServerTime(written);
    if (!at) throw std::logic_error("a seeded time does not read: " + written);
    return *at;
  }

  // days_ is negative when the store is made before the demo day.
  long long days_;
  double shift_ = 0;
};

// One car type's tariff, with its prices kept as text, the form the type records carry.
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

// seedDemoData picks entries by position, so reordering this table changes the tariff each order
// uses. Ids 5 and 6 are absent.
const Tariff kTariffs[] = {
    {1, "小面包车", "30", 5, "3", "0.5", 30, 10, "5", "1.8米×1.2米×1.1米", "0.6吨", 1, 1},
    {2, "中面包车", "40", 5, "4", "0.5", 30, 10, "5", "2.7米×1.4米×1.2米", "1吨", 0, 2},
    {3, "小货车", "55", 5, "5", "0.6", 30, 10, "8", "4.2米×1.8米×1.8米", "1.5吨", 0, 3},
    {4, "中货车", "80", 5, "6", "0.8", 30, 10, "10", "4.2米×2.0米×1.9米", "3吨", 0, 4},
    {7, "出租车", "10", 2, "2.6", "0.5", 0, 1, "0", "4座", "", 0, 5},
};

// Every type has an icon of its own but this one, which shows the app's default icon.
constexpr int kTypeWithoutIcon = 4;

// created_at and updated_at are fixed here and are not moved by DemoDates.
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
          {"icon", t.id == kTypeWithoutIcon ? std::string() : carTypeIconPath(t.id)},
          {"created_at", "2025-05-01 09:00:00"},
          {"updated_at", "2025-05-01 09:00:00"}};
}

// The id is kept as text; the availability check and seededDriverSpots parse it with stoll.
struct Driver {
  const char* id;
  const char* name;
  const char* phone;
  const char* plate;
  int type;
  double rating;
  double latitude;
  double longitude;
  const char* area;
};

// Around the centre of Futian (22.54 N, 114.06 E) and in the neighbouring districts.
const Driver kDrivers[] = {
    {"301", "张师傅", "13700000001", "粤B12345", 1, 4.8, 22.540512, 114.051233, "深圳市福田区"},
    {"302", "李师傅", "13700000002", "粤B67890", 3, 4.6, 22.538001, 113.960412, "深圳市南山区"},
    {"303", "王师傅", "13700000003", "粤BT8888", 7, 4.9, 22.546210, 114.060002, "深圳市福田区"},
    {"304", "赵师傅", "13700000004", "粤B23456", 1, 4.7, 22.545830, 114.066410, "深圳市福田区"},
    {"305", "钱师傅", "13700000005", "粤B34567", 1, 4.5, 22.536120, 114.054870, "深圳市福田区"},
    {"306", "孙师傅", "13700000006", "粤B45678", 2, 4.9, 22.542760, 114.071920, "深圳市福田区"},
    {"307", "周师傅", "13700000007", "粤B56789", 2, 4.4, 22.549300, 114.049810, "深圳市福田区"},
    {"308", "吴师傅", "13700000008", "粤B61234", 3, 4.8, 22.534470, 114.063350, "深圳市福田区"},
    {"309", "郑师傅", "13700000009", "粤B71234", 4, 4.6, 22.551020, 114.058140, "深圳市福田区"},
    {"310", "冯师傅", "13700000010", "粤B81234", 4, 4.3, 22.532880, 114.075260, "深圳市福田区"},
    {"311", "陈师傅", "13700000011", "粤BT1234", 7, 4.7, 22.539940, 114.057710, "深圳市福田区"},
    {"312", "褚师傅", "13700000012", "粤BT2345", 7, 4.8, 22.547510, 114.068830, "深圳市福田区"},
    {"313", "卫师傅", "13700000013", "粤BT3456", 7, 4.5, 22.544060, 114.046950, "深圳市福田区"},
    {"314", "蒋师傅", "13700000014", "粤B91234", 1, 4.9, 22.548120, 114.118020, "深圳市罗湖区"},
    {"315", "沈师傅", "13700000015", "粤BT4567", 7, 4.6, 22.531050, 113.944210, "深圳市南山区"},
    {"316", "韩师傅", "13700000016", "粤B02345", 1, 4.7, 22.546530, 114.112360, "深圳市罗湖区"},
};

// Only is_available depends on the argument; every other field is copied from the table or fixed.
Value walker(const Driver& d, bool available) {
  return {{"id", d.id},
          {"name", d.name},
          {"phone", d.phone},
          {"car_num", d.plate},
          {"type", d.type},
          {"rating", d.rating},
          {"latitude", d.latitude},
          {"longitude", d.longitude},
          {"portrait", ""},
          {"current_address", d.area},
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
          {"is_available", available ? 1 : 0},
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

struct Place {
  const char* address;
  double latitude;
  double longitude;
};

// These fixed places serve as the starts, ends and stops of the seeded orders.
const Place kFutian = {"深圳市福田区深南大道6008号", 22.543096, 114.057865};
const Place kNanshan = {"深圳市南山区科技园南区", 22.531456, 113.946832};
const Place kLuohu = {"深圳市罗湖区东门步行街", 22.548389, 114.118521};
const Place kBaoan = {"深圳市宝安区宝安中心", 22.555125, 113.883762};
const Place kLonggang = {"深圳市龙岗区龙城广场", 22.720968, 114.246899};

// created_at and updated_at both take `at`.
Value batchStop(long long id, long long orderId, int sequence, const Place& from, const Place& to,
                double distance, const char* receiver, long long receiverPhone, int status,
                const std::string& at) {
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

// tariff, from and to are references, so a SeedOrder must not outlive what they refer to. Every
// one built here refers to namespace constants.
struct SeedOrder {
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
  std::string createdAt;
};

// order_type is 2 for the tariff with id 7 and 1 otherwise. estimate_time is three times the
// distance, truncated: 12.4 gives 37. base_price is parsed from the tariff's text, so "30" gives
// 30.0. Callers add the driver and the bills.
Value orderRecord(const SeedOrder& o) {
  return {{"id", o.id},
          {"order_id", o.id},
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

// The owner is always the demo customer. Order 205, of customer 58, calls billFor directly
// instead.
Value billOf(const Tariff& tariff, long long id, long long orderId, long long walkerId, Trip trip,
             const std::string& at) {
  return billFor(walkerType(tariff), trip, {id, orderId, Store::kDemoOwnerId, walkerId, at});
}

// Sets the bill and the fields copied from it.
void settle(Value& order, Value bill) {
  // total_cost comes from the bill's "total". The bill is moved in last, after its fields have
  // been read.
  order["distance_cost"] = bill["distance_cost"];
  order["time_cost"] = bill["time_cost"];
  order["total_cost"] = bill["total"];
  order["bill"] = std::move(bill);
}

struct SeedCoupon {
  long long id;
  const char* name;
  int type;  // 1 cash, 2 discount
  const char* fee;
  const char* discount;
  const char* maxFee;
  const char* walkerTypes;
  const char* start;
  const char* end;
  int status;  // 1 usable, 2 used
};

// start_time, collect_time and the created and updated times all take the shifted start. An end
// before the demo day stays before it, so expired coupons remain expired.
Value coupon(const SeedCoupon& c, const char* phone, const DemoDates& dates) {
  std::string start = dates.dated(c.start);
  return {{"id", c.id},
          {"coupon_name", c.name},
          {"type", c.type},
          {"coupon_type", c.type},
          {"fee", c.fee},
          {"discount", c.discount},
          {"max_fee", c.maxFee},
          {"walker_type", c.walkerTypes},
          {"start_time", start},
          {"end_time", dates.dated(c.end)},
          {"status", c.status},
          {"phone", phone},
          {"order_id", 0},
          {"locale_id", 1},
          {"open_id", ""},
          {"origin", "sandbox"},
          {"collect_time", start},
          {"created_at", start},
          {"updated_at", start}};
}

Value promotion(long long id, const char* title, const char* shareTitle, const char* at) {
  std::string n = std::to_string(id);
  // Paths under the sandbox's base URL; the replies make them absolute.
  return {{"id", id},
          {"title", title},
          {"share_title", shareTitle},
          {"url", "promotion/page/" + n},
          {"share_url", "promotion/page/" + n},
          {"img", "promotion/image/" + n + ".png"},
          {"share_img", "promotion/image/" + n + ".png"},
          {"status", 1},
          {"created_at", at},
          {"updated_at", at},
          {"deleted_at", nullptr}};
}

}  // namespace

// Throws logic_error when a seeded date does not parse, or when one driver would be on two orders
// under way.
void seedDemoData(Store& store, double madeAt) {
  const DemoDates dates(madeAt);
  auto dated = [&](const char* written) { return dates.dated(written); };
  auto recent = [&](const char* written) { return dates.recent(written); };
  // Car types go in first, in table order.
  for (const auto& t : kTariffs) store.putWalkerType(walkerType(t));
  // Tariffs are picked by position: entry 0 is id 1, entry 1 is id 2, entry 2 is id 3 and entry 4
  // is id 7. Entry 3 (id 4) is seeded as a type but no order uses it.
  const Tariff& van = kTariffs[0];
  const Tariff& midVan = kTariffs[1];
  const Tariff& truck = kTariffs[2];
  const Tariff& taxi = kTariffs[4];

  Value demo = {{"id", Store::kDemoOwnerId},
                {"name", "演示用户"},
                {"phone", Store::kDemoPhone},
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
  store.putOwner(demo, Store::kDemoPassword);
  // The second owner keeps every demo field except id, name, phone and email, so it shares the
  // demo's address and coordinates.
  Value other = demo;
  other["id"] = 58;
  other["name"] = "测试用户";
  other["phone"] = "13900000000";
  other["email"] = "other@tlvo.test";
  store.putOwner(other, "654321");

  // A driver is on one order under way (2 to 6) at most, and is not free while he is.
  std::set<long long> busy;
  // A status from 2 to 6 marks the driver busy. Inserting a driver who is already in the set
  // throws.
  auto assign = [&](Value& order, long long walkerId) {
    order["walker_id"] = walkerId;
    int status = order["status"];
    if (status < 2 || status > 6) return;
    if (!busy.insert(walkerId).second) throw std::logic_error("a seeded driver is on two orders under way");
  };

  // A finished two-stop cargo order, paid and rated.
  Value done = orderRecord(
      {101, Store::kDemoOwnerId, van, 10, 2, 1, kFutian, kLuohu, 12.4, 10, dated("2025-12-20 09:30:00")});
  // Status 10 is outside 2 to 6, so driver 301 stays free and can take order 203 below.
  assign(done, 301);
  done["rating"] = 5;
  done["walker_accepted_at"] = dated("2025-12-20 09:31:10");
  done["walker_arrived_at"] = dated("2025-12-20 09:45:00");
  done["walk_started_at"] = dated("2025-12-20 10:25:00");
  done["walk_completed_at"] = dated("2025-12-20 11:00:00");
  // The estimate bill (1102) and the final bill (1101) differ in id and in trip figures.
  done["estimate_bill"] = billOf(van, 1102, 101, 301, {12, 0, 30, 10}, dated("2025-12-20 09:30:00"));
  settle(done, billOf(van, 1101, 101, 301, {12.4, 40, 35, 10}, dated("2025-12-20 11:00:00")));
  done["batch_orders"] = {batchStop(5101, 101, 1, kFutian, kNanshan, 6.1, "陈先生", 13600000001, 10,
                                    dated("2025-12-20 09:30:00")),
                          batchStop(5102, 101, 2, kNanshan, kLuohu, 6.3, "刘女士", 13600000002, 10,
                                    dated("2025-12-20 09:30:00"))};
  done["walk_locations"] = {{{"latitude", 22.543096}, {"longitude", 114.057865}, {"distance", 0}},
                            {{"latitude", 22.545800}, {"longitude", 114.089120}, {"distance", 3.3}},
                            {{"latitude", 22.548389}, {"longitude", 114.118521}, {"distance", 6.3}}};
  store.putOrder(done);
  // Nothing is due on this paid order; the taxi ride below owes its whole bill total.
  store.setAmountDue(101, 0);

  // A three-stop cargo order under way since this morning, paid on delivery.
  Value running = orderRecord(
      {102, Store::kDemoOwnerId, truck, 5, 1, 0, kNanshan, kLonggang, 48.2, 0, dated("2026-01-01 08:10:00")});
  // Status 5 marks driver 302 busy.
  assign(running, 302);
  running["walker_accepted_at"] = dated("2026-01-01 08:12:00");
  running["walker_arrived_at"] = dated("2026-01-01 08:30:00");
  running["walk_started_at"] = dated("2026-01-01 08:55:00");
  running["estimate_bill"] = billOf(truck, 1201, 102, 302, {48.2, 0, 90, 0}, dated("2026-01-01 08:10:00"));
  // The order has no final bill yet, so its total_cost is the estimate's total.
  running["total_cost"] = running["estimate_bill"]["total"];
  running["batch_orders"] = {
      batchStop(5201, 102, 1, kNanshan, kBaoan, 10.2, "赵先生", 13600000003, 6, dated("2026-01-01 08:10:00")),
      batchStop(5202, 102, 2, kBaoan, kFutian, 22.0, "孙女士", 13600000004, 5, dated("2026-01-01 08:10:00")),
      batchStop(5203, 102, 3, kFutian, kLonggang, 16.0, "周先生", 13600000005, 1,
                dated("2026-01-01 08:10:00"))};
  running["walk_locations"] = {{{"latitude", 22.531456}, {"longitude", 113.946832}, {"distance", 0}},
                               {{"latitude", 22.555125}, {"longitude", 113.883762}, {"distance", 10.2}}};
  store.putOrder(running);

  // A taxi ride of last night waiting for payment.
  Value ride = orderRecord(
      {103, Store::kDemoOwnerId, taxi, 7, 2, 0, kFutian, kNanshan, 13.5, 0, dated("2025-12-31 20:00:00")});
  // Status 7 leaves driver 303 free.
  assign(ride, 303);
  ride["walker_accepted_at"] = dated("2025-12-31 20:01:00");
  ride["walker_arrived_at"] = dated("2025-12-31 20:07:00");
  ride["walk_started_at"] = dated("2025-12-31 20:09:00");
  ride["walk_completed_at"] = dated("2025-12-31 20:40:00");
  settle(ride, billOf(taxi, 1301, 103, 303, {13.5, 0, 31, 0}, dated("2025-12-31 20:40:00")));
  store.putOrder(ride);
  // The amount due is the final bill's total.
  store.setAmountDue(103, ride["bill"]["total"].get<double>());

  // A cargo order sent two minutes ago, still looking for a driver, and a cancelled one.
  Value waiting = orderRecord(
      {104, Store::kDemoOwnerId, midVan, 1, 2, 0, kLuohu, kBaoan, 25.7, 5, recent("2026-01-01 07:58:00")});
  // A list of one stop (braces around a single value would copy it with one compiler, list it with another).
  waiting["batch_orders"] = Value::array({batchStop(5401, 104, 1, kLuohu, kBaoan, 25.7, "吴先生", 13600000006,
                                                    1, recent("2026-01-01 07:58:00"))});
  // Order 104 gets no driver, so it goes through no assign call.
  store.putOrder(waiting);
  // Order 105, with status -3, gets no driver and no bill.
  store.putOrder(orderRecord(
      {105, Store::kDemoOwnerId, van, -3, 2, 0, kFutian, kBaoan, 19.8, 0, dated("2025-12-28 14:00:00")}));

  // The other customer's orders, each just taken by a driver of its car type: one paid before the trip
  // and three after it, that stay as they are until a control moves them (the shell's walk of an order
  // in progress uses one for each of its roads), and a taxi ride.
  Value others =
      orderRecord({201, 58, midVan, 2, 2, 0, kLonggang, kLuohu, 20.1, 0, recent("2026-01-01 07:40:00")});
  // Orders 201 to 205 have status 2 or 3, so drivers 306, 305, 301, 316 and 313 all become busy.
  assign(others, 306);
  others["walker_accepted_at"] = recent("2026-01-01 07:41:00");
  store.putOrder(others);
  const std::pair<SeedOrder, long long> taken[] = {
      {{202, 58, van, 2, 1, 0, kFutian, kNanshan, 12.0, 0, recent("2026-01-01 07:50:00")}, 305},
      {{203, 58, van, 2, 1, 0, kNanshan, kFutian, 12.0, 0, recent("2026-01-01 07:52:00")}, 301},
      {{204, 58, van, 2, 1, 0, kLuohu, kFutian, 7.1, 0, recent("2026-01-01 07:54:00")}, 316},
  };
  // Each order is accepted at the moment it was created.
  for (const auto& [planned, walkerId] : taken) {
    Value order = orderRecord(planned);
    assign(order, walkerId);
    order["walker_accepted_at"] = planned.createdAt;
    store.putOrder(order);
  }
  std::string hailedAt = recent("2026-01-01 07:56:00");
  Value hailed = orderRecord({205, 58, taxi, 3, 1, 0, kFutian, kNanshan, 12.0, 0, hailedAt});
  assign(hailed, 313);
  hailed["walker_accepted_at"] = hailedAt;
  // Uses bill id 2051 for owner 58 and driver 313.
  hailed["estimate_bill"] = billFor(walkerType(taxi), {12.0, 0, 30, 0}, {2051, 205, 58, 313, hailedAt});
  hailed["total_cost"] = hailed["estimate_bill"]["total"];
  store.putOrder(hailed);

  // Runs after every assign. The six busy drivers (301, 302, 305, 306, 313, 316) get is_available
  // 0, and the other ten of the sixteen get 1.
  for (const auto& d : kDrivers) store.putWalker(walker(d, !busy.count(std::stoll(d.id))));

  // Coupons: "train" for cargo, "taxi" for rides; usable, used and expired of each kind.
  const char* kCargo = "1,2,3,4";
  // Entries 4 and 8 end in 2025 and stay expired after shifting; entries 3 and 7 have status 2.
  const SeedCoupon train[] = {
      {1, "货运现金券", 1, "10", "1", "0", kCargo, "2025-01-01 00:00:00", "2030-12-31 23:59:59", 1},
      {2, "货运八折券", 2, "0", "0.8", "20", kCargo, "2025-01-01 00:00:00", "2030-12-31 23:59:59", 1},
      {3, "货运现金券", 1, "15", "1", "0", kCargo, "2025-01-01 00:00:00", "2030-12-31 23:59:59", 2},
      {4, "货运九折券", 2, "0", "0.9", "10", kCargo, "2025-01-01 00:00:00", "2025-06-30 23:59:59", 1},
  };
  const SeedCoupon rides[] = {
      {5, "打车现金券", 1, "5", "1", "0", "7", "2025-01-01 00:00:00", "2030-12-31 23:59:59", 1},
      {6, "通用九折券", 2, "0", "0.9", "10", "1,2,3,4,7", "2025-01-01 00:00:00", "2030-12-31 23:59:59", 1},
      {7, "打车现金券", 1, "8", "1", "0", "7", "2025-01-01 00:00:00", "2030-12-31 23:59:59", 2},
      {8, "打车现金券", 1, "3", "1", "0", "7", "2025-01-01 00:00:00", "2025-03-31 23:59:59", 1},
  };
  // Cargo coupons are stored under "train" and ride coupons under "taxi", all for the demo
  // customer.
  for (const auto& c : train)
    store.putCoupon(coupon(c, Store::kDemoPhone, dates), Store::kDemoOwnerId, "train");
  for (const auto& c : rides)
    store.putCoupon(coupon(c, Store::kDemoPhone, dates), Store::kDemoOwnerId, "taxi");
  // Coupon 9 goes to the second customer, with that customer's phone.
  store.putCoupon(
      coupon({9, "打车现金券", 1, "5", "1", "0", "7", "2025-01-01 00:00:00", "2030-12-31 23:59:59", 1},
             "13900000000", dates),
      58, "taxi");

  // Promotion dates are stored as written; DemoDates does not move them.
  store.putPromotion(promotion(1, "新用户首单立减", "塔卢沃新用户首单立减10元", "2025-12-01 10:00:00"));
  store.putPromotion(promotion(2, "搬家季货车八折", "塔卢沃搬家季，货车八折", "2025-12-10 10:00:00"));
  store.putPromotion(promotion(3, "邀请好友得打车券", "邀请好友一起坐塔卢沃", "2025-12-20 10:00:00"));
}

// Keyed by the numeric driver id, with the same coordinates the driver records get.
std::map<long long, Position> seededDriverSpots() {
  std::map<long long, Position> spots;
  for (const auto& d : kDrivers) spots[std::stoll(d.id)] = {d.latitude, d.longitude};
  return spots;
}

}  // namespace sandbox
