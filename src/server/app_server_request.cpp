/*
 * Builds the app server's URLs and requests from settings, and writes one-line descriptions for
 * the request log with secret values masked. registerDefaults puts the built-in scheme, host, port
 * and application host into the settings. baseURL, applicationBaseURL and notifyBaseURL read those
 * settings back on every call, so a changed setting applies to the next request. make and
 * makeImageUpload turn a path into a form POST, a GET or a multipart upload. describe masks secret
 * parameter values both in a URL's query and in a form body.
 */
#include "server/app_server_request.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/settings.h"
#include "platform/net/form_encoding.h"

namespace tlvo {

namespace {

const char* const kScheme = "app_server.scheme";
const char* const kHost = "app_server.host";
const char* const kPort = "app_server.port";
const char* const kApplicationScheme = "app_server.application_scheme";
const char* const kApplicationHost = "app_server.application_host";

const char* const kDefaultScheme = "http";
const char* const kDefaultHost = "127.0.0.1";
constexpr int kDefaultPort = 80;
const char* const kDefaultApplicationHost = "localhost";

// Ten minutes, and only makeImageUpload sets it.
constexpr double kUploadTimeoutSeconds = 600;

// Wraps a host containing ':' in brackets unless it already starts with '[', so a port can follow
// it. For example, ::1 becomes [::1]. An empty host has no ':', so front() is never reached on it.
std::string hostPart(const std::string& host) {
  return host.find(':') != std::string::npos && host.front() != '[' ? "[" + host + "]" : host;
}

// The name is lowercased first, so "newPassword" or "TOKEN" matches. Any name that contains one of
// the words anywhere is masked.
bool isMaskedName(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* secret : {"password", "token", "verify_code"}) {
    if (name.find(secret) != std::string::npos) return true;
  }
  return false;
}

// The query of a URL with the values of secret parameters masked.
std::string maskedQuery(const std::string& query) {
  std::string out;
  size_t start = 0;
  // The "<=" makes an empty query, or one ending in '&', still yield its last empty pair. For
  // example, "a=1&" gives "a=1" and then "", and start moving past size() ends the loop.
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    const size_t equals = pair.find('=');
    if (start > 0) out += '&';
    // A pair without '=' is copied unchanged. For example, "user=x&password=y" becomes
    // "user=x&password=***".
    out += equals != std::string::npos && isMaskedName(pair.substr(0, equals))
               ? pair.substr(0, equals) + "=***"
               : pair;
    start = end + 1;
  }
  return out;
}

}  // namespace

void AppServerRequest::registerDefaults() {
  auto& settings = foundation::Settings::shared();
  settings.registerDefault(kScheme, kDefaultScheme);
  settings.registerDefault(kHost, kDefaultHost);
  settings.registerDefault(kPort, kDefaultPort);
  settings.registerDefault(kApplicationScheme, kDefaultScheme);
  settings.registerDefault(kApplicationHost, kDefaultApplicationHost);
}

std::string AppServerRequest::baseURL() {
  const auto& settings = foundation::Settings::shared();
  long port = static_cast<long>(settings.number(kPort, kDefaultPort));
  std::string url =
      settings.text(kScheme, kDefaultScheme) + "://" + hostPart(settings.text(kHost, kDefaultHost));
  if (port > 0) url += ":" + std::to_string(port);
  return url + "/";
}

std::string AppServerRequest::applicationBaseURL() {
  const auto& settings = foundation::Settings::shared();
  return settings.text(kApplicationScheme, kDefaultScheme) + "://" +
         hostPart(settings.text(kApplicationHost, kDefaultApplicationHost)) + "/";
}

std::string AppServerRequest::notifyBaseURL(bool withPort) {
  const auto& settings = foundation::Settings::shared();
  std::string url = "http://" + hostPart(settings.text(kHost, kDefaultHost));
  // The scheme is always http and the host is always the main one, whatever the scheme setting
  // says. With withPort the port is written out even when it is 0 or 80.
  if (withPort) url += ":" + std::to_string(static_cast<long>(settings.number(kPort, kDefaultPort)));
  return url;
}

std::string AppServerRequest::urlForPath(const std::string& path) {
  // Any path that contains "application" anywhere, not only at its start, goes to the application
  // base URL.
  bool application = path.find("application") != std::string::npos;
  // The base and the path are joined first and then escaped as one string.
  return net::escapeUrl((application ? applicationBaseURL() : baseURL()) + path);
}

net::HttpRequest AppServerRequest::make(const std::string& method, const std::string& path,
                                        const foundation::Value& params) {
  std::string url = urlForPath(path);
  // Only the exact text "POST" builds a POST, so "post" or "PUT" builds a GET.
  return method == "POST" ? net::HttpRequest::formPost(std::move(url), params)
                          : net::HttpRequest::get(std::move(url), params);
}

net::HttpRequest AppServerRequest::makeImageUpload(const std::string& path, const foundation::Value& params,
                                                   std::string jpegData) {
  net::HttpRequest request = net::HttpRequest::multipartPost(
      net::escapeUrl(baseURL() + path), params.is_object() ? params : foundation::Value(),
      {{"picture", "temp.jpg", "image/jpg", std::move(jpegData)}});
  request.timeoutSeconds = kUploadTimeoutSeconds;
  return request;
}

std::string AppServerRequest::describe(const std::string& method, const std::string& url,
                                       const foundation::Value& params) {
  // A GET carries its parameters in the URL's query: masked there and not repeated.
  std::string line = method + " ";
  const size_t query = url.find('?');
  line += query == std::string::npos ? url : url.substr(0, query + 1) + maskedQuery(url.substr(query + 1));
  // For a GET the parameters are already in the masked query, so they are not repeated.
  if (method != "POST") return line;
  std::string form;
  for (const auto& pair : net::formPairs(params)) {
    if (!form.empty()) form += '&';
    form += net::escapeFormComponent(pair.name);
    // A pair with no value writes only its name, without an '='.
    if (!pair.hasValue) continue;
    form += '=';
    form += isMaskedName(pair.name) ? std::string("***") : net::escapeFormComponent(pair.value);
  }
  return line + (form.empty() ? "" : " " + form);
}

}  // namespace tlvo
