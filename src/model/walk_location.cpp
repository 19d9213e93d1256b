/*
 * Gives WalkLocation its field table of three numbers and builds one from a dictionary through
 * CommonTools::filled<WalkLocation>, the same pattern as the other model files.
 */
#include "model/walk_location.h"

#include "model/common_tools.h"
#include "model/field_table.h"

namespace tlvo {

namespace {
constexpr Field<WalkLocation> kFields[] = {
    TLVO_FIELD(WalkLocation, number, distance),
    TLVO_FIELD(WalkLocation, number, latitude),
    TLVO_FIELD(WalkLocation, number, longitude),
};
}  // namespace

FieldTable<WalkLocation> WalkLocation::fields() {
  return kFields;
}

std::shared_ptr<WalkLocation> WalkLocation::initWithAttribute(const foundation::Value& dict) {
  return CommonTools::filled<WalkLocation>(dict);
}

}  // namespace tlvo
