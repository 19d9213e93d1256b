/*
 * Describes UsedRoute to the shared field machinery: the table pairs each member with its kind,
 * and initWithAttribute builds a route from a dictionary through CommonTools::filled<UsedRoute>.
 */
#include "model/used_route.h"

#include "model/common_tools.h"
#include "model/field_table.h"

namespace tlvo {

namespace {
// routeID and owner_id are identifiers, the four coordinates are numbers, and the name and both
// addresses are text.
constexpr Field<UsedRoute> kFields[] = {
    TLVO_FIELD(UsedRoute, identifier, routeID),    TLVO_FIELD(UsedRoute, text, routeName),
    TLVO_FIELD(UsedRoute, number, beginLattitude), TLVO_FIELD(UsedRoute, number, beginLongitude),
    TLVO_FIELD(UsedRoute, text, beginAddress),     TLVO_FIELD(UsedRoute, number, endLattitude),
    TLVO_FIELD(UsedRoute, number, endLongitude),   TLVO_FIELD(UsedRoute, text, endAddress),
    TLVO_FIELD(UsedRoute, identifier, owner_id),
};
}  // namespace

FieldTable<UsedRoute> UsedRoute::fields() {
  return kFields;
}

std::shared_ptr<UsedRoute> UsedRoute::initWithAttribute(const foundation::Value& dict) {
  return CommonTools::filled<UsedRoute>(dict);
}

}  // namespace tlvo
