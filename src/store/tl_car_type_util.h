#pragma once

#include <memory>
#include <vector>

#include "store/db_file.h"

namespace tlvo {

struct WalkerType;

// Car types read back from walkerTypesTable.
class TLCarTypeUtil {
 public:
  // One new car type filled from each list row in turn by column position (1 base_miles ...
  // 17 weight; ID at 0): base_miles, free_loading_minute, id (typeId), is_default,
  // loading_time_unit, locale_id and priority as integers (the integer value of the text), the
  // others as the stored texts. With several rows the last one wins; with none every field stays
  // absent.
  static std::shared_ptr<WalkerType> carTypeFromArrayToObjectWithArray(const std::vector<ListRow>& rows);
};

// The car types of the table walkerTypesTable, one per row in row order, filled by column
// position (TLCarTypeUtil).
std::vector<std::shared_ptr<WalkerType>> carTypesFromRows(const std::vector<ListRow>& rows);

}  // namespace tlvo
