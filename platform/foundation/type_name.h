#pragma once

#include <string>
#include <typeinfo>

namespace foundation {

// A type's name as the source writes it ("tlvo::OrderMapVC", "net::HttpClient::workerLoop()::{lambda()#2}"),
// or the compiler's mangled name when it cannot be made readable.
std::string typeName(const std::type_info& type);

}  // namespace foundation
