/*
 * Demangles a type_info name with the C++ ABI demangler, which allocates its result with malloc;
 * std::free of null does nothing.
 */
#include "platform/foundation/type_name.h"

#include <cxxabi.h>

#include <cstdlib>

namespace foundation {

std::string typeName(const std::type_info& type) {
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && readable ? readable : type.name();
  std::free(readable);
  return name;
}

}  // namespace foundation
