#include "server/app_server_request.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/settings.h"

namespace {

using foundation::Settings;
using foundation::Value;
using tlvo::AppServerRequest;

// Every key a case may override; removed before and after each test and before each URL case.
const char* const kServerKeys[] = {"app_server.scheme", "app_server.host", "app_server.port",
                                   "app_server.application_scheme", "app_server.application_host"};

class AppServerRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppServerRequest::registerDefaults();
    clearOverrides();
  }
  void TearDown() override { clearOverrides(); }
  static void clearOverrides() {
    for (const char* key : kServerKeys) Settings::shared().remove(key);
  }
};

struct UrlCase {
  std::string title;
  Value settings;  // overrides
  std::string path;
  std::string url;
};

// Rules the table pins down: a leading slash gives a double slash, a path starting with
// application goes to the second base with no port, port 0 leaves the port out, an IPv6 host is
// bracketed, non-ASCII text is percent-encoded as UTF-8, and reserved characters such as ?, & and
// # pass through untouched.
TEST_F(AppServerRequestTest, BuildsUrlsFromTheSettings) {
  const std::vector<UrlCase> cases = {
      {"default form: plain HTTP, port 80, closing slash",
       {},
       "owner/login",
       "http://127.0.0.1:80/owner/login"},
      {"leading slash gives two slashes after the port",
       {},
       "/owner/update-profile",
       "http://127.0.0.1:80//owner/update-profile"},
      {"an \"application\" path goes to the second base",
       {},
       "application/version",
       "http://localhost/application/version"},
      {"second base host from the settings",
       {{"app_server.application_host", "www.tlvo.test"}},
       "owner/application-form",
       "http://www.tlvo.test/owner/application-form"},
      {"spaces and Chinese are escaped",
       {},
       "owner/查询 订单",
       "http://127.0.0.1:80/owner/%E6%9F%A5%E8%AF%A2%20%E8%AE%A2%E5%8D%95"},
      {"reserved characters stay", {}, "owner/x?a=1&b=[2]#f", "http://127.0.0.1:80/owner/x?a=1&b=[2]#f"},
      {"an IP address and port",
       {{"app_server.host", "203.0.113.7"}, {"app_server.port", 8080}},
       "owner/track",
       "http://203.0.113.7:8080/owner/track"},
      {"https base",
       {{"app_server.scheme", "https"}, {"app_server.host", "api.tlvo.test"}, {"app_server.port", 443}},
       "owner/login",
       "https://api.tlvo.test:443/owner/login"},
      {"port 0 leaves the port out", {{"app_server.port", 0}}, "owner/login", "http://127.0.0.1/owner/login"},
      {"IPv6 host in brackets",
       {{"app_server.host", "::1"}, {"app_server.port", 81}},
       "p",
       "http://[::1]:81/p"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    clearOverrides();
    // Each override in the case's object is written into the shared settings before building the
    // URL.
    for (const auto& [key, value] : c.settings.items()) Settings::shared().set(key, value);
    EXPECT_EQ(AppServerRequest::urlForPath(c.path), c.url);
  }
}

// Only the exact string POST sends a form body; post in lower case is sent as GET with the
// parameters in the query. Parameters are sorted by key (n before phone), and a space becomes %20.
TEST_F(AppServerRequestTest, OnlyExactlyPostIsAPost) {
  const Value params = {{"phone", "138 0000"}, {"n", 1}};
  struct Case {
    std::string method;
    std::string sentMethod;
    std::string url;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"POST", "POST", "http://127.0.0.1:80/owner/login", "n=1&phone=138%200000"},
      {"GET", "GET", "http://127.0.0.1:80/owner/login?n=1&phone=138%200000", ""},
      {"post", "GET", "http://127.0.0.1:80/owner/login?n=1&phone=138%200000", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    net::HttpRequest request = AppServerRequest::make(c.method, "owner/login", params);
    EXPECT_EQ(request.method, c.sentMethod);
    EXPECT_EQ(request.url, c.url);
    EXPECT_EQ(request.body, c.body);
    EXPECT_EQ(request.contentType, c.sentMethod == "POST" ? "application/x-www-form-urlencoded" : "");
  }
}

// Even a path starting with application goes to the first base with port 80. The upload is
// multipart with a 600 s time-out and one file part named picture.
TEST_F(AppServerRequestTest, ImageUploadAlwaysUsesTheFirstBase) {
  net::HttpRequest request =
      AppServerRequest::makeImageUpload("application/avatar", {{"owner_id", 57}}, "jpg");
  EXPECT_EQ(request.url, "http://127.0.0.1:80/application/avatar");
  EXPECT_TRUE(request.multipart);
  EXPECT_EQ(request.timeoutSeconds, 600);
  ASSERT_EQ(request.files.size(), 1u);
  EXPECT_EQ(request.files[0].name, "picture");
  EXPECT_EQ(request.files[0].fileName, "temp.jpg");
  EXPECT_EQ(request.files[0].contentType, "image/jpg");
}

// password, new_password, token and verify_code are shown as ***; other keys appear in the clear,
// sorted by key. Null parameters leave only the method and URL.
TEST_F(AppServerRequestTest, RequestLogMasksSecrets) {
  std::string line = AppServerRequest::describe("POST", "http://h/owner/register",
                                                {{"phone", "13800000000"},
                                                 {"password", "123456"},
                                                 {"new_password", "abcdef"},
                                                 {"token", "tok-secret"},
                                                 {"verify_code", "9876"},
                                                 {"owner_id", 57}});
  EXPECT_EQ(
      line,
      "POST http://h/owner/register new_password=***&owner_id=57&password=***&phone=13800000000&token=***"
      "&verify_code=***");
  EXPECT_EQ(AppServerRequest::describe("GET", "http://h/p", nullptr), "GET http://h/p");

  // A GET's parameters travel in its query, where they are masked the same way.
  const Value params = {
      {"owner_id", 57}, {"token", "tok-secret"}, {"verify_code", "9876"}, {"password", "1 2"}};
  // The GET's parameters are already in its URL, but describe is given the parameters again, and
  // the expected line shows only their masked form after the base URL.
  const net::HttpRequest get = AppServerRequest::make("GET", "promotion/promotion-list", params);
  line = AppServerRequest::describe(get.method, get.url, params);
  EXPECT_EQ(line, "GET " + AppServerRequest::urlForPath("promotion/promotion-list") +
                      "?owner_id=57&password=***&token=***&verify_code=***");
}

}  // namespace
