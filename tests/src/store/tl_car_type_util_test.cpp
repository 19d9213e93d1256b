/*
 * Checks how TLCarTypeUtil builds one car-type object from positional list rows. Each cell fills a
 * field by its index, and integer fields keep only the whole part of the text. When several rows
 * are passed, a later row overwrites an earlier one; an empty list leaves every field null. The
 * fixture-based test stores two walker types in a fresh database and reads one back by its typeId,
 * so the conversion is also checked on rows that came from the store.
 */
#include "store/tl_car_type_util.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/walker_type.h"
#include "store/db_file.h"
#include "store/local_tables.h"
#include "store_fixture.h"

namespace {

using foundation::Value;
using tlvo::Condition;
using tlvo::DbFile;
using tlvo::ListRow;
using tlvo::TLCarTypeUtil;
namespace tables = tlvo::tables;

// Eighteen cells in column order: position 1 feeds base_miles, 6 the id and 10 the name. The next
// test overwrites 6 and 10 to make a second type. Position 0 is not asserted anywhere.
const ListRow kVanRow = {"4",   "5.5", "30",  "c", "20", "http://i/2.png", "2", "1", "10", "3", "小面包车",
                         "2.5", "3",   "0.5", "9", "u",  "2.4m",           "1t"};

TEST(TLCarTypeUtil, FillsByPositionIntegersTruncated) {
  const auto type = TLCarTypeUtil::carTypeFromArrayToObjectWithArray({kVanRow});
  // The cell "5.5" becomes the integer 5, while price fields such as base_price stay text ("30").
  EXPECT_EQ(type->base_miles, Value(5));
  EXPECT_EQ(type->base_price, Value("30"));
  EXPECT_EQ(type->created_at, Value("c"));
  EXPECT_EQ(type->free_loading_minute, Value(20));
  EXPECT_EQ(type->icon, Value("http://i/2.png"));
  EXPECT_EQ(type->id, Value(2));
  EXPECT_EQ(type->is_default, Value(1));
  EXPECT_EQ(type->loading_time_unit, Value(10));
  EXPECT_EQ(type->locale_id, Value(3));
  EXPECT_EQ(type->name, Value("小面包车"));
  EXPECT_EQ(type->price_per_kilometer, Value("2.5"));
  EXPECT_EQ(type->price_per_loading_time_unit, Value("3"));
  EXPECT_EQ(type->price_per_minute, Value("0.5"));
  EXPECT_EQ(type->priority, Value(9));
  EXPECT_EQ(type->updated_at, Value("u"));
  EXPECT_EQ(type->size, Value("2.4m"));
  EXPECT_EQ(type->weight, Value("1t"));
}

TEST(TLCarTypeUtil, LastRowWinsAndNoRowLeavesEveryFieldAbsent) {
  ListRow taxi = kVanRow;
  // Only id and name differ from the van row, so the name alone shows which row won.
  taxi[6] = "7";
  taxi[10] = "出租车";
  EXPECT_EQ(TLCarTypeUtil::carTypeFromArrayToObjectWithArray({kVanRow, taxi})->name, Value("出租车"));
  const auto none = TLCarTypeUtil::carTypeFromArrayToObjectWithArray({});
  EXPECT_TRUE(none->name.is_null());
  EXPECT_TRUE(none->id.is_null());
  // A row cut short fills the positions it has.
  const auto shortRow = TLCarTypeUtil::carTypeFromArrayToObjectWithArray({{"1", "2"}});
  // In {"1", "2"}, position 1 holds "2", so base_miles is 2; position 2 is missing, so base_price
  // stays null.
  EXPECT_EQ(shortRow->base_miles, Value(2));
  EXPECT_TRUE(shortRow->base_price.is_null());
}

class CarTypeLookupTest : public storetest::StoreTest {};

TEST_F(CarTypeLookupTest, LooksUpOneTypeByItsId) {
  std::vector<std::shared_ptr<tlvo::WalkerType>> types = {
      tlvo::WalkerType::initWithAttribute({{"id", 2}, {"name", "小面包车"}}),
      tlvo::WalkerType::initWithAttribute({{"id", 7}, {"name", "出租车"}}),
  };
  ASSERT_TRUE(tlvo::LocalTables::createWalkerTypesTable());
  ASSERT_TRUE(tlvo::LocalTables::storeCarTypes(types));
  // The value() call requires the search to succeed; a search that matches nothing gives an empty
  // list rather than a failure.
  const auto lookup = [](const char* id) {
    return TLCarTypeUtil::carTypeFromArrayToObjectWithArray(
        DbFile::searchListByValue(tables::kWalkerTypesTable, Condition::where("typeId", id)).value());
  };
  EXPECT_EQ(lookup("7")->name, Value("出租车"));
  EXPECT_EQ(lookup("2")->id, Value(2));
  // Id 5 was never stored, so the list is empty and the built type has every field null.
  EXPECT_TRUE(lookup("5")->name.is_null());
}

}  // namespace
