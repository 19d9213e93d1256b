// The cloud storage upload client against a small HTTP server that records the form.

#include "platform/services/cloud_storage_uploader.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/foundation/settings.h"
#include "platform/net/http_client.h"
#include "platform/services/call_log.h"
#include "support/http_test_server.h"
#include "support/main_loop.h"

namespace {

using foundation::Value;
using services::CloudStorageUploader;

// One recorded form part: its bytes, its file name and its content type, filled from the request's
// files.
struct Part {
  std::string content, filename, type;
};

class CloudStorageUploaderTest : public testsupport::VirtualTimeTest {
 protected:
  void SetUp() override {
    VirtualTimeTest::SetUp();
    services::CallLog::shared().clear();
    // The handler runs on the server's thread, so it fills parts under the mutex that the test
    // also takes before reading. parts is cleared each request, so the map holds only the latest
    // upload's form.
    server.http.Post("/upload", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex);
      parts.clear();
      for (const auto& [name, file] : request.files)
        parts[name] = {file.content, file.filename, file.content_type};
      // status and body are read at reply time, so a test can change them before each upload.
      response.status = status;
      response.set_content(body, "application/json");
    });
    server.start();
    // The uploader takes its address from this setting.
    foundation::Settings::shared().set(services::kUploadUrlSetting, server.baseUrl() + "upload");
  }
  void TearDown() override {
    server.stop();
    foundation::Settings::shared().remove(services::kUploadUrlSetting);
    services::CallLog::shared().clear();
    VirtualTimeTest::TearDown();
  }

  // Runs one upload to its completion and returns the reply it reported.
  Value upload(const std::string& data, const services::UploadOptions& options = {}) {
    std::optional<Value> reply;
    CloudStorageUploader::put(
        data, "k1", "the-upload-token", [&](const Value& r) { reply = r; }, options);
    // The completion runs on the loop, so reply must still be empty right after put returns.
    EXPECT_FALSE(reply) << "the completion never runs inside put()";
    EXPECT_TRUE(loop().runUntil([&] { return reply.has_value(); }));
    // When no reply came, a non-null string is returned, so callers' null or equality checks fail
    // instead of value() throwing.
    return reply.value_or(Value("no completion"));
  }

  testsupport::HttpTestServer server;
  std::mutex mutex;
  std::map<std::string, Part> parts;
  int status = 200;
  // Default success reply. The reply tests overwrite status and body.
  std::string body = R"({"key": "k1", "hash": "abc"})";
};

TEST_F(CloudStorageUploaderTest, SendsTokenKeyParamsChecksumAndFileAsOneForm) {
  services::UploadOptions options;
  options.mimeType = "text/plain";
  options.params = {{"x:foo", "fooval"}};
  options.checkCrc = true;
  // The completion receives the server's JSON dictionary as parsed.
  EXPECT_EQ(upload("123456789", options), (Value{{"key", "k1"}, {"hash", "abc"}}));

  std::lock_guard lock(mutex);
  EXPECT_EQ(parts["token"].content, "the-upload-token");
  EXPECT_EQ(parts["key"].content, "k1");
  EXPECT_EQ(parts["x:foo"].content, "fooval");
  EXPECT_EQ(parts["crc32"].content, "3421780262");  // CRC-32 of "123456789": 0xCBF43926
  EXPECT_EQ(parts["file"].content, "123456789");
  // The file part is named by the key, not by any file on disk.
  EXPECT_EQ(parts["file"].filename, "k1");
  EXPECT_EQ(parts["file"].type, "text/plain");
}

TEST_F(CloudStorageUploaderTest, WithoutOptionsTheFileIsPlainBytesAndNoExtraPartsGo) {
  upload("abc");
  std::lock_guard lock(mutex);
  EXPECT_EQ(parts["file"].type, "application/octet-stream");
  EXPECT_EQ(parts.count("crc32"), 0u);
  // Exactly three parts remain: token, key and file.
  EXPECT_EQ(parts.size(), 3u);
}

TEST_F(CloudStorageUploaderTest, ProgressRisesToTheWholeOnTheMainLoopBeforeTheCompletion) {
  std::vector<double> fractions;
  bool completed = false;
  services::UploadOptions options;
  // Every progress call must carry the key, run on the main thread, and come before the
  // completion.
  options.progress = [&](const std::string& key, double fraction) {
    EXPECT_EQ(key, "k1");
    EXPECT_TRUE(loop().isMainThread());
    EXPECT_FALSE(completed);
    fractions.push_back(fraction);
  };
  std::optional<Value> reply;
  // 256 * 1024 = 262144 bytes.
  CloudStorageUploader::put(
      std::string(256 * 1024, 'x'), "k1", "t",
      [&](const Value& r) {
        completed = true;
        reply = r;
      },
      options);
  ASSERT_TRUE(loop().runUntil([&] { return reply.has_value(); }));
  ASSERT_FALSE(fractions.empty());
  EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
  // Strictly rising, so a repeated fraction also fails.
  for (size_t i = 1; i < fractions.size(); ++i) EXPECT_GT(fractions[i], fractions[i - 1]);
}

TEST_F(CloudStorageUploaderTest, AnythingButAJsonDictionaryWith200IsNoReply) {
  struct Case {
    int status;
    std::string body;
  };
  // A non-200 status with a dictionary, a non-200 status with a key, a 200 with non-JSON, and a
  // 200 with a JSON array. Each must give a null reply.
  const std::vector<Case> cases = {
      {401, R"({"error": "bad token"})"},
      {500, R"({"key": "k1"})"},
      {200, "not json"},
      {200, R"(["k1"])"},
  };
  for (const auto& c : cases) {
    status = c.status;
    body = c.body;
    EXPECT_TRUE(upload("abc").is_null()) << c.status << " " << c.body;
  }
}

TEST_F(CloudStorageUploaderTest, NoServerIsNoReply) {
  // A failed connection also completes, with a null reply.
  server.stop();
  EXPECT_TRUE(upload("abc").is_null());
}

TEST_F(CloudStorageUploaderTest, TheLogShowsTheUploadWithoutItsToken) {
  upload("abc");
  auto calls = services::CallLog::shared().callsOf("upload.put");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_THAT(calls[0].text(), testing::HasSubstr("key=k1"));
  // The key is logged, but the token never appears in the log text.
  EXPECT_THAT(calls[0].text(), testing::Not(testing::HasSubstr("the-upload-token")));
}

}  // namespace
