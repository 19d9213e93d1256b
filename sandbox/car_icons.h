#pragma once

#include <string>

namespace sandbox {

// The picture of a car type: a 32 x 32 PNG of one colour, which the type's id chooses, so that
// every type has an icon of its own.
std::string carTypeIcon(long long typeId);

// The path under the base URL where a car type's icon is served ("walker-type/icon/<id>.png"), and
// the id a path names (0 when it names none).
std::string carTypeIconPath(long long typeId);
long long carTypeIdOfIconPath(const std::string& path);

}  // namespace sandbox
