#pragma once

#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace tlvo::order_map {

// The address of a map point: the first of the placemark's "FormattedAddressLines" with every
// occurrence of its "Country", then its "State", then its "City" taken out (each only when the
// placemark has it). nullopt when the placemark has no address line.
std::optional<std::string> addressLine(const foundation::Value& addressDictionary);

}  // namespace tlvo::order_map
