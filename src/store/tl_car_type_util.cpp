/*
 * Turns rows read from walkerTypesTable back into WalkerType objects. A table of member pointers,
 * one per column position after ID, says which field each cell fills and whether the cell is read
 * as an integer or kept as text. carTypeFromArrayToObjectWithArray writes every row it is given
 * into one object, so later rows overwrite earlier ones. carTypesFromRows calls it once per row to
 * get one object for each row.
 */
#include "store/tl_car_type_util.h"

#include "model/walker_type.h"
#include "platform/foundation/value.h"

namespace tlvo {

namespace {

enum class Reading { Integer, Text };

// One entry per column: the WalkerType field the cell fills and how its text is read.
struct Position {
  foundation::Value WalkerType::*field;
  Reading reading;
};

// Column position 1 to 17 of walkerTypesTable.
const Position kPositions[] = {
    {&WalkerType::base_miles, Reading::Integer},
    {&WalkerType::base_price, Reading::Text},
    {&WalkerType::created_at, Reading::Text},
    {&WalkerType::free_loading_minute, Reading::Integer},
    {&WalkerType::icon, Reading::Text},
    {&WalkerType::id, Reading::Integer},
    {&WalkerType::is_default, Reading::Integer},
    {&WalkerType::loading_time_unit, Reading::Integer},
    {&WalkerType::locale_id, Reading::Integer},
    {&WalkerType::name, Reading::Text},
    {&WalkerType::price_per_kilometer, Reading::Text},
    {&WalkerType::price_per_loading_time_unit, Reading::Text},
    {&WalkerType::price_per_minute, Reading::Text},
    {&WalkerType::priority, Reading::Integer},
    {&WalkerType::updated_at, Reading::Text},
    {&WalkerType::size, Reading::Text},
    {&WalkerType::weight, Reading::Text},
};

}  // namespace

std::shared_ptr<WalkerType> TLCarTypeUtil::carTypeFromArrayToObjectWithArray(
    const std::vector<ListRow>& rows) {
  auto type = std::make_shared<WalkerType>();
  for (const ListRow& row : rows) {
    // A short row fills what it has.
    for (size_t i = 0; i < std::size(kPositions) && i + 1 < row.size(); ++i) {
      // Cell i + 1 is used because cell 0 holds ID. For example, row[6] is typeId, which is read
      // into id as an integer.
      const std::string& cell = row[i + 1];
      (*type).*kPositions[i].field = kPositions[i].reading == Reading::Integer
                                         ? foundation::Value(foundation::integerOf(foundation::Value(cell)))
                                         : foundation::Value(cell);
    }
  }
  return type;
}

std::vector<std::shared_ptr<WalkerType>> carTypesFromRows(const std::vector<ListRow>& rows) {
  std::vector<std::shared_ptr<WalkerType>> types;
  types.reserve(rows.size());
  // Each row is passed alone as a one-element list, so no row overwrites another.
  for (const ListRow& row : rows) types.push_back(TLCarTypeUtil::carTypeFromArrayToObjectWithArray({row}));
  return types;
}

}  // namespace tlvo
