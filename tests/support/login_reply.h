/*
 * Builds a synthetic login reply whose size grows linearly with the order count, from record
 * factories keyed by the order index i. order(i) nests bill(i), walker(i) and three stop(i,
 * sequence) records. loginReply wraps the list, with one owner, in the success envelope. Every id
 * is derived from i, so the records of one order point at one another and never collide with
 * another order's. Fields of the same kind switch between numbers and numeric strings from record
 * to record, so whatever maps them has to accept both.
 */
#pragma once

// The login reply ({"success": 1, "data": {"orders": [...], "owner": {...}}}) of a customer with many
// orders, as the app server sends it: what the benchmarks and the tests read and map as the app does.

#include <string>

#include "platform/foundation/value.h"

namespace testsupport {

namespace login_reply {

using foundation::Value;

// The driver's id of 5000 + i matches walker_id in the bill and the order. Latitude steps by 1e-4
// per order, so i = 10 gives 31.2314, while longitude stays a string. The phone suffix takes i %
// 9000, so phones repeat after 9,000 orders.
inline Value walker(int i) {
  return {{"latitude", 31.2304 + i * 1e-4},
          {"longitude", "121.4737"},
          {"type", 3},
          {"car_num", "沪A" + std::to_string(10000 + i)},
          {"current_address", "上海市黄浦区南京东路" + std::to_string(i) + "号"},
          {"id", 5000 + i},
          {"name", "王师傅"},
          {"phone", "1390000" + std::to_string(1000 + i % 9000)},
          {"portrait", "http://img.example.com/walker/" + std::to_string(i) + ".jpg"},
          {"rating", "4.8"},
          {"address", "上海市浦东新区"},
          {"car_num_pic", "http://img.example.com/car_num.jpg"},
          {"car_pic", "http://img.example.com/car.jpg"},
          {"car_type_description", "厢式货车"},
          {"created_at", "2025-06-01 10:00:00"},
          {"deleted_at", nullptr},
          {"device_token", "a1b2c3d4e5f6"},
          {"device_type", "android"},
          {"driver_num", "310101198001011234"},
          {"driver_num_pic", "http://img.example.com/driver_num.jpg"},
          {"email", "walker@example.com"},
          {"id_card_back", "http://img.example.com/back.jpg"},
          {"id_card_front", "http://img.example.com/front.jpg"},
          {"identify_card_number", "310101198001011234"},
          {"is_active", 1},
          {"is_approved", "1"},
          {"is_available", 1},
          {"license_num", "L123456"},
          {"license_pic", "http://img.example.com/license.jpg"},
          {"locale_id", 21},
          {"login_by", "phone"},
          {"recommend_by", nullptr},
          {"token", "0123456789abcdef0123456789abcdef"},
          {"token_expiry", "2026-12-31 23:59:59"},
          {"updated_at", "2025-12-30 18:00:00"}};
}

// An id of 90000 + i and an order_id of 70000 + i tie each bill to its order. Money fields mix
// strings such as "30.00" with numbers such as 10, and goods_price is null.
inline Value bill(int i) {
  return {{"base_miles", 5},
          {"base_price", "30.00"},
          {"created_at", "2025-12-31 10:00:00"},
          {"distance", 12.4},
          {"distance_cost", "22.40"},
          {"free_loading_minute", 20},
          {"id", 90000 + i},
          {"loading_cost", 0},
          {"loading_time", "15"},
          {"loading_time_unit", 5},
          {"order_id", 70000 + i},
          {"other_fee", 10},
          {"owner_id", 57},
          {"price_per_kilometer", "3"},
          {"price_per_loading_time_unit", "1.5"},
          {"price_per_minute", 0.5},
          {"remark", ""},
          {"time_cost", "12.00"},
          {"total", "74.40"},
          {"updated_at", "2025-12-31 11:00:00"},
          {"walker_id", 5000 + i},
          {"walking_time", 24.5},
          {"goods_price", nullptr}};
}

// An id of 30000 + 3i + sequence keeps stop ids distinct for sequences 1 to 3: order 0 gets
// 30001–30003 and order 1 gets 30004–30006. The address number is sequence·100 + i % 100, so i =
// 105 with sequence 3 gives 305. Distance grows by 4.1 per sequence.
inline Value stop(int i, int sequence) {
  return {{"created_at", "2025-12-31 09:58:00"},
          {"destination_address", "上海市徐汇区漕溪北路" + std::to_string(sequence * 100 + i % 100) + "号"},
          {"destination_latitude", "31.1880"},
          {"destination_longitude", 121.4365},
          {"distance", 4.1 * sequence},
          {"id", 30000 + i * 3 + sequence},
          {"order_id", 70000 + i},
          {"receiver_name", "李先生"},
          {"receiver_phone", "13800138000"},
          {"remark", nullptr},
          {"sequence", sequence},
          {"starting_address", "上海市黄浦区人民大道200号"},
          {"starting_latitude", 31.2304},
          {"starting_longitude", "121.4737"},
          {"status", 1},
          {"updated_at", "2025-12-31 09:58:00"}};
}

// status = i % 11 walks through 0 to 10, and payment_status alternates between 0 and 1. Both id
// and order_id are 70000 + i. The order's own owner is null, since the owner is given once beside
// the list, and walk_locations is an empty array.
inline Value order(int i) {
  return {{"base_price", "30"},
          {"destination_address", "上海市徐汇区漕溪北路398号"},
          {"destination_latitude", 31.188},
          {"destination_longitude", "121.4365"},
          {"distance_cost", 22.4},
          {"estimate_distance", "12.3"},
          {"estimate_time", 35},
          {"order_id", 70000 + i},
          {"order_start_time", "2025-12-31 10:00:00"},
          {"other_fee", "10"},
          {"payment_mode", 2},
          {"remark", "请小心轻放"},
          {"starting_address", "上海市黄浦区人民大道200号"},
          {"starting_latitude", "31.2304"},
          {"starting_longitude", 121.4737},
          {"time_cost", 12},
          {"total_cost", "74.40"},
          {"type", 3},
          {"owner_id", 57},
          {"bill", bill(i)},
          {"estimate_bill", nullptr},
          {"created_at", "2025-12-31 09:58:00"},
          {"id", 70000 + i},
          {"order_broadcast_at", "2025-12-31 09:58:05"},
          {"rating", nullptr},
          {"status", i % 11},
          {"updated_at", "2025-12-31 11:00:00"},
          {"walk_completed_at", "2025-12-31 10:40:00"},
          {"walk_locations", Value::array()},
          {"walk_started_at", "2025-12-31 10:15:00"},
          {"walker", walker(i)},
          {"walker_accepted_at", "2025-12-31 09:59:00"},
          {"walker_arrived_at", "2025-12-31 10:10:00"},
          {"walker_id", 5000 + i},
          {"owner", nullptr},
          {"voice", nullptr},
          {"picture", nullptr},
          {"order_type", 1},
          {"payment_status", i % 2},
          {"batch_orders", {stop(i, 1), stop(i, 2), stop(i, 3)}},
          {"current_time",
           {{"date", "2025-12-31 11:00:00"}, {"timezone", "Asia/Shanghai"}, {"timezone_type", 3}}},
          {"owner_confirmed", 0}};
}

}  // namespace login_reply

// A login reply of `orders` orders of every state, each with its driver, its bill and three stops,
// and the owner: at 1,000 orders some 4 MB of JSON and 155,000 values.
inline foundation::Value loginReply(int orders) {
  using namespace login_reply;
  Value list = Value::array();
  // Each order is built anew and appended, so a reply of n orders carries n bills, n drivers and
  // 3n stops.
  for (int i = 0; i < orders; ++i) list.push_back(order(i));
  Value owner = {{"name", "李明"},    {"phone", "13800138000"}, {"email", "li@example.com"},
                 {"id", 57},          {"token", "tok"},         {"portrait", "http://img.example.com/57.jpg"},
                 {"latitude", 31.23}, {"longitude", "121.47"},  {"created_at", "2025-01-01 00:00:00"}};
  // data holds the orders and the owner; error_code is an explicit null beside success 1.
  return {{"success", 1}, {"error_code", nullptr}, {"data", {{"orders", std::move(list)}, {"owner", owner}}}};
}

}  // namespace testsupport
