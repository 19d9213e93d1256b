/*
 * Tests CommonTools, which fills record fields from a reply dictionary through each record type's
 * static field table. A field's kind decides how a sent value is converted, and id fields accept
 * only whole numbers within 64 bits. Missing keys, null values and unknown keys leave fields
 * untouched, and only the table of the static type passed in is used.
 * initArrayWithAttributesWithObjCls builds a MappedNode from a list of dictionaries, and
 * getPropertys lists a table's names and kinds in declaration order.
 */
#include "model/common_tools.h"

#include <cstdint>

#include <gtest/gtest.h>

#include "model/bill.h"
#include "model/coupon_ticket.h"
#include "model/field_table.h"
#include "model/owner.h"
#include "server/pagination.h"

namespace tlvo {
namespace {

using foundation::Value;

// How each kind of field takes a reply value.
TEST(CommonToolsMapping, EachKindTakesItsValues) {
  // Each row sends one value to a number, text, real and integer field of different records, and
  // gives what each field should then hold.
  struct Case {
    const char* name;
    Value sent;
    Value bill_total;    // number field
    Value owner_phone;   // text field
    double coupon_type;  // real field
    long long page;      // integer field
  } cases[] = {
      {"integer", 12, 12, 12, 12, 12},
      {"fraction", 12.5, 12.5, 12.5, 12.5, 12},
      {"numeric text", "12.5", 12.5, "12.5", 12.5, 12},
      {"text with a leading number", " 7km", 7, " 7km", 7, 7},
      {"text that is no number", "abc", 0, "abc", 0, 0},
      {"true", true, 1, true, 1, 1},
      {"dictionary", {{"a", 1}}, Value(), {{"a", 1}}, 0, 0},
      {"list", Value::array({1}), Value(), Value::array({1}), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bill = Bill::initWithAttribute({{"total", c.sent}});
    // Number field: numeric text is parsed and " 7km" yields its leading 7 after the space.
    // Non-numeric text gives 0, true gives 1, and a dictionary or list leaves the field null.
    EXPECT_EQ(bill->total, c.bill_total);
    EXPECT_TRUE(bill->total.is_null() || bill->total.is_number());
    // Text field: the value is kept exactly as sent, whatever its type.
    EXPECT_EQ(Owner::initWithAttribute({{"phone", c.sent}})->phone, c.owner_phone);
    // Real field: like the number field, but a dictionary or list gives 0, since a double holds no
    // null.
    EXPECT_EQ(CouponTicket::initWithAttribute({{"type", c.sent}})->type, c.coupon_type);
    // Integer field: both 12.5 and "12.5" are truncated to 12.
    EXPECT_EQ(Pagination::initWithAttribute({{"page", c.sent}})->page, c.page);
  }
}

TEST(CommonToolsMapping, NumberFieldKeepsAnIntegerAsSent) {
  auto bill = Bill::initWithAttribute({{"id", 123456789012LL}, {"distance", "3"}});
  // 123456789012 is beyond 32 bits, yet it stays an integer and prints without a fraction or
  // exponent.
  EXPECT_TRUE(bill->id.is_number_integer());
  EXPECT_EQ(foundation::textOf(bill->id), "123456789012");
  // "3" sent as text is stored as a number but still prints as 3.
  EXPECT_EQ(foundation::textOf(bill->distance), "3");
}

// An id is a whole number within 64 bits; anything else leaves the field absent (a real field at 0),
// so it is neither stored nor sent back.
TEST(CommonToolsMapping, IdentifierFieldsTakeWholeNumbersWithin64BitsOnly) {
  // Each row is checked on three id fields of Bill, on Owner's id and on the coupon's real
  // order_id.
  struct Case {
    const char* name;
    Value sent;
    Value id;  // what the number field holds; null: absent
  } cases[] = {
      {"an integer", 57, 57},
      {"the largest 64-bit integer", INT64_MAX, INT64_MAX},
      {"the smallest 64-bit integer", INT64_MIN, INT64_MIN},
      {"a whole double", 57.0, 57},
      {"numeric text", "57", 57},
      {"1e308", 1e308, Value()},
      {"-2^63 as a double", -9223372036854775808.0, Value()},
      {"2^64 as an unsigned integer", Value(UINT64_MAX), Value()},
      {"a fraction", 1.5, Value()},
      {"text that is no number", "abc", Value()},
      {"text with a leading number", "57abc", Value()},
      {"true", true, Value()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bill = Bill::initWithAttribute({{"id", c.sent}, {"order_id", c.sent}, {"owner_id", c.sent}});
    for (const Value* field : {&bill->id, &bill->order_id, &bill->owner_id}) {
      // -2^63 as a double is refused although the same value as an integer is kept. "57abc" is
      // refused here, while the number field takes " 7km" as 7.
      EXPECT_EQ(*field, c.id);
      EXPECT_TRUE(field->is_null() || field->is_number_integer());
    }
    auto coupon = CouponTicket::initWithAttribute({{"order_id", c.sent}});
    // The real field stores an accepted id as a double, or 0 when the id is refused.
    EXPECT_EQ(coupon->order_id, c.id.is_null() ? 0.0 : c.id.get<double>());
    EXPECT_EQ(Owner::initWithAttribute({{"id", c.sent}})->id, c.id);
  }
}

TEST(CommonToolsMapping, TextFieldHoldingANumberReadsAsItsDigits) {
  auto owner = Owner::initWithAttribute({{"phone", 13800138000LL}, {"token", "abc"}});
  // The phone stays a number, and textOf renders it as its digits with no exponent.
  EXPECT_TRUE(owner->phone.is_number());
  EXPECT_EQ(foundation::textOf(owner->phone), "13800138000");
  EXPECT_EQ(foundation::textOf(owner->token), "abc");
}

TEST(CommonToolsMapping, MissingAndNullKeysLeaveFieldsAsTheyWere) {
  Bill bill;
  bill.total = 5;
  bill.remark = "kept";
  // Null values count as missing, so total and remark keep what they had, while distance, sent as
  // 2, is written.
  CommonTools::initWithAttributeWithObjClass(Value{{"total", nullptr}, {"remark", nullptr}, {"distance", 2}},
                                             bill);
  EXPECT_EQ(bill.total, 5);
  EXPECT_EQ(bill.remark, "kept");
  EXPECT_EQ(bill.distance, 2);

  auto fresh = Bill::initWithAttribute({{"total", nullptr}});
  // On a fresh record a null key leaves the field at its default: null for a Value field, 0 for
  // the real coupon type.
  EXPECT_TRUE(fresh->total.is_null());
  EXPECT_TRUE(fresh->remark.is_null());
  EXPECT_EQ(CouponTicket::initWithAttribute({{"type", nullptr}})->type, 0);
}

TEST(CommonToolsMapping, UnknownKeysAreIgnored) {
  // Matching is case-sensitive, so "Total" does not reach total, and unknown keys raise no error.
  auto bill = Bill::initWithAttribute({{"total", 9}, {"no_such_field", 1}, {"Total", 3}});
  EXPECT_EQ(bill->total, 9);
}

// Every field is found by its key, whatever other keys sort before, between or after them.
TEST(CommonToolsMapping, EveryKeyReachesItsField) {
  // The extra keys sort before every name ("A", uppercase), right after one ("base_miles_x", and
  // "remark " with its trailing space) and after all of them ("zzz").
  Value dict = {{"A", -1}, {"base_miles_x", -1}, {"remark ", -1}, {"zzz", -1}};
  const Value properties = CommonTools::getPropertys<Bill>();
  int i = 0;
  // Each field name gets its index in declaration order as its value.
  for (const auto& name : properties["names"]) dict[name.get<std::string>()] = i++;
  auto bill = Bill::initWithAttribute(dict);
  const Value expected[] = {bill->base_miles, bill->created_at, bill->remark, bill->walking_time,
                            bill->goods_price};
  // The expected values make base_miles the first name, created_at the third, remark the 17th,
  // walking_time the 22nd and goods_price the 23rd.
  EXPECT_EQ(expected[0], 0);
  EXPECT_EQ(expected[1], 2);
  EXPECT_EQ(expected[2], 16);
  EXPECT_EQ(expected[3], 21);
  EXPECT_EQ(expected[4], 22);
}

TEST(CommonToolsMapping, ADictThatIsNoDictionaryFillsNothing) {
  // Null, text, and a list, even one of dictionaries, are not a dictionary. The record is still
  // made, with every field null.
  for (const Value& v : {Value(), Value("text"), Value::array({{{"total", 1}}})}) {
    auto bill = Bill::initWithAttribute(v);
    ASSERT_TRUE(bill);
    EXPECT_TRUE(bill->total.is_null());
  }
}

// A record is filled through its own table only: fields a derived record inherits stay as
// they were.
struct BaseRecord : BaseDomain {
  foundation::Value inherited;
  static FieldTable<BaseRecord> fields();
};
struct DerivedRecord : BaseRecord {
  foundation::Value own;
  static FieldTable<DerivedRecord> fields();
};
// Each table lists only its own record's fields, so the derived table leaves out inherited.
constexpr Field<BaseRecord> kBaseFields[] = {TLVO_FIELD(BaseRecord, text, inherited)};
constexpr Field<DerivedRecord> kDerivedFields[] = {TLVO_FIELD(DerivedRecord, text, own)};
FieldTable<BaseRecord> BaseRecord::fields() {
  return kBaseFields;
}
FieldTable<DerivedRecord> DerivedRecord::fields() {
  return kDerivedFields;
}

TEST(CommonToolsMapping, OnlyTheRecordsOwnFieldsAreFilled) {
  DerivedRecord record;
  // Filled as a DerivedRecord, only own is written; inherited stays null although its key is
  // present.
  CommonTools::initWithAttributeWithObjClass(Value{{"own", "a"}, {"inherited", "b"}}, record);
  EXPECT_EQ(record.own, "a");
  EXPECT_TRUE(record.inherited.is_null());
  // Filled through a BaseRecord reference, the base table writes inherited and own keeps "a". The
  // table used follows the static type of the argument.
  CommonTools::initWithAttributeWithObjClass(Value{{"own", "c"}, {"inherited", "b"}},
                                             static_cast<BaseRecord&>(record));
  EXPECT_EQ(record.own, "a");
  EXPECT_EQ(record.inherited, "b");
}

TEST(CommonToolsArray, MakesRecordsOfDictionariesOnly) {
  struct Case {
    const char* name;
    Value value;
    MappedNode::Shape shape;
    size_t records;
  } cases[] = {
      {"null", Value(), MappedNode::Shape::None, 0},
      {"dictionary", {{"total", 1}}, MappedNode::Shape::Record, 0},
      {"list", {{{"total", 1}}, {{"total", 2}}}, MappedNode::Shape::List, 2},
      {"empty list", Value::array(), MappedNode::Shape::List, 0},
      {"list with other elements",
       {{{"total", 1}}, nullptr, 3, "x", {{"total", 2}}},
       MappedNode::Shape::List,
       2},
      {"number", 3, MappedNode::Shape::None, 0},
      {"text", "x", MappedNode::Shape::None, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A list yields one record per dictionary element, skipping null, number and text. A lone
    // dictionary gives a Record node for which records<Bill>() returns nothing, and other values
    // give None.
    MappedNode node = CommonTools::initArrayWithAttributesWithObjCls(c.value, RecordClass::of<Bill>());
    EXPECT_EQ(node.shape(), c.shape);
    auto bills = node.records<Bill>();
    ASSERT_EQ(bills.size(), c.records);
    // Records keep the list's order, so the i-th one holds total i + 1.
    for (size_t i = 0; i < bills.size(); ++i) EXPECT_EQ(bills[i]->total, static_cast<int>(i + 1));
  }
  // An empty RecordClass gives None, even for a valid dictionary.
  EXPECT_TRUE(CommonTools::initArrayWithAttributesWithObjCls({{"total", 1}}, RecordClass{}).isNone());
}

TEST(CommonToolsProperties, ListsOwnFieldsInDeclarationOrder) {
  Value props = CommonTools::getPropertys<Pagination>();
  // Only Pagination's own four fields appear, in declaration order, each of integer kind.
  EXPECT_EQ(props["names"], (Value{"page", "rows", "total", "totalPage"}));
  EXPECT_EQ(props["attributes"], (Value{"integer", "integer", "integer", "integer"}));
}

}  // namespace
}  // namespace tlvo
