#pragma once

#include <string>

#include "platform/foundation/value.h"
#include "platform/net/http_client.h"

namespace tlvo {

// The form of every request to the app server.
//
// Base URL: "<scheme>://<host>:<port>/" from the settings "app_server.scheme" ("http"),
// "app_server.host" ("127.0.0.1") and "app_server.port" (80); a port of 0 leaves the port out. A path
// containing "application" goes to the second base URL "<scheme>://<host>/" from
// "app_server.application_scheme" ("http") and "app_server.application_host" ("localhost").
// The path is appended unchanged (a leading "/" gives two slashes after the port), and the whole URL is
// percent-escaped (net::escapeUrl). POST when the method is exactly "POST", with the parameters
// form-encoded in the body; anything else is a GET with the parameters as the query string.
class AppServerRequest {
 public:
  static void registerDefaults();

  static std::string baseURL();
  static std::string applicationBaseURL();
  // "http://<host>" of the app server, with ":<port>" written out (even 80) when withPort: the
  // payment services' notification addresses.
  static std::string notifyBaseURL(bool withPort);
  static std::string urlForPath(const std::string& path);

  static net::HttpRequest make(const std::string& method, const std::string& path,
                               const foundation::Value& params);
  // The multipart upload of one JPEG image: the parameters plus the file part "picture" ("temp.jpg",
  // "image/jpg"), always to the first base URL, with a 600 s time-out.
  static net::HttpRequest makeImageUpload(const std::string& path, const foundation::Value& params,
                                          std::string jpegData);

  // One line for a request log: "POST <url> <form>", or "GET <url>" with the parameters in the
  // URL's query; the values of every parameter whose name contains "password", "token" or
  // "verify_code" are replaced by "***", in the form and in the query alike.
  static std::string describe(const std::string& method, const std::string& url,
                              const foundation::Value& params);
};

}  // namespace tlvo
