#pragma once

#include <map>
#include <optional>
#include <string>

namespace services {

// A URL another app opens this app with: "<scheme>://<host>[/path][?k=v&...]". The query's names and
// values are percent-unescaped ("+" is a blank); a pair without "=" is dropped, the last of a name wins.
struct ReturnUrl {
  std::string scheme, host;
  std::map<std::string, std::string> query;
};
// nullopt without "://" after a scheme.
std::optional<ReturnUrl> parseReturnUrl(const std::string& url);

}  // namespace services
