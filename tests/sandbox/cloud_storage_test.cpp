/*
 * Drives the sandbox server's upload and storage over real HTTP with an httplib client: an upload
 * is a multipart form carrying a token, a key and the file, and the stored bytes come back under
 * the storage base URL plus that key. The fixture's start builds a fresh server on a given data
 * folder and a client on its port, so each call replaces both. Refused uploads must answer with an
 * error body and leave nothing stored or logged, and a data folder's files must survive a restart.
 * A last test posts a signed pay order as XML and checks that a prepay record is kept for its
 * trade number.
 */
#include "sandbox/cloud_storage.h"

#include <httplib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/paths.h"
#include "platform/foundation/value.h"
#include "sandbox/server.h"

namespace {

using foundation::Value;

// The token the server is configured with and the one every good upload sends; the log check
// searches for this whole string.
const std::string kToken = "test-access-key:test-signature:test-policy";
// A PNG signature and a few bytes, NUL included.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

class CloudStorageTest : public ::testing::Test {
 protected:
  // Every test starts on an empty data folder setting; only FilesOfADataFolderOutliveTheServer
  // calls start again with a real folder.
  void SetUp() override { start(""); }

  void start(const std::string& dataDir) {
    // The old server is dropped before the new one is built, so two servers never hold the same
    // data folder at once.
    server.reset();
    sandbox::Server::Options options;
    options.dataDir = dataDir;
    options.storage = sandbox::CloudStorage::Settings{kToken};
    server = std::make_unique<sandbox::Server>(options);
    ASSERT_TRUE(server->start());
    // Rebuilt on each start because each new server may listen on a different port.
    client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
  }

  // The upload client's request: the token, the key, the bytes (and what the profile screen adds).
  httplib::Result upload(const std::string& token, const std::string& key, const std::string& bytes) {
    // Each item is name, content, file name, content type; the file part claims text/plain, yet
    // the stored content type is later checked against the bytes themselves.
    httplib::MultipartFormDataItems items = {{"token", token, "", ""},
                                             {"key", key, "", ""},
                                             {"x:foo", "fooval", "", ""},
                                             {"file", bytes, key, "text/plain"}};
    return client->Post("/upload", items);
  }

  std::unique_ptr<sandbox::Server> server;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(CloudStorageTest, AnUploadWithTheTokenIsServedAtTheStorageBaseUrlPlusTheKey) {
  // Any 32-character hexadecimal name, as the app's keys are.
  const std::string key = "0cc175b9c0f1b6a831c399e269772661";
  auto stored = upload(kToken, key, kPng);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->status, 200);
  Value reply = Value::parse(stored->body);
  EXPECT_EQ(reply["key"], key) << "the key the app reads back";
  EXPECT_EQ(reply["hash"].get<std::string>().size(), 32u);

  EXPECT_EQ(server->uploadUrl(), server->baseUrl() + "upload");
  std::string portrait = server->storageBaseUrl() + key;
  // The storage URL must begin with the base URL, so its remainder is a path the same client can
  // request.
  ASSERT_EQ(portrait.rfind(server->baseUrl(), 0), 0u);
  auto back = client->Get("/" + portrait.substr(server->baseUrl().size()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->status, 200);
  EXPECT_EQ(back->body, kPng);
  EXPECT_EQ(back->get_header_value("Content-Type"), "image/png");

  // Uploading under a key that is already stored replaces its bytes.
  auto replaced = upload(kToken, key, "other bytes");
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->status, 200);
  EXPECT_EQ(client->Get("/storage/" + key)->body, "other bytes");
  // Non-PNG bytes are served as octet-stream even though the upload named text/plain, so the type
  // follows the content.
  EXPECT_EQ(client->Get("/storage/" + key)->get_header_value("Content-Type"), "application/octet-stream");
}

TEST_F(CloudStorageTest, RefusesAWrongTokenAMissingFileAndAKeyThatIsNoPlainName) {
  struct Case {
    const char* title;
    httplib::MultipartFormDataItems items;
    int status;
  };
  // Each case breaks one rule: a missing or wrong token answers 401 even with a file present,
  // while with the right token a missing part or a key with a path or a leading dot answers 400.
  const Case cases[] = {
      {"wrong token", {{"token", "wrong", "", ""}, {"key", "a1", "", ""}, {"file", kPng, "a1", ""}}, 401},
      {"no token", {{"key", "a1", "", ""}, {"file", kPng, "a1", ""}}, 401},
      {"no file", {{"token", kToken, "", ""}, {"key", "a1", "", ""}}, 400},
      {"no key", {{"token", kToken, "", ""}, {"file", kPng, "a1", ""}}, 400},
      {"a path as key", {{"token", kToken, "", ""}, {"key", "../a1", "", ""}, {"file", kPng, "a1", ""}}, 400},
      {"a hidden name", {{"token", kToken, "", ""}, {"key", ".a1", "", ""}, {"file", kPng, "a1", ""}}, 400},
  };
  for (const auto& c : cases) {
    auto reply = client->Post("/upload", c.items);
    ASSERT_TRUE(reply) << c.title;
    EXPECT_EQ(reply->status, c.status) << c.title;
    EXPECT_TRUE(Value::parse(reply->body).contains("error")) << c.title;
  }
  // Every case used the key a1, so a 404 here shows no refused upload stored anything.
  EXPECT_EQ(client->Get("/storage/a1")->status, 404) << "nothing stored";
  // An empty key is not a file.
  EXPECT_EQ(client->Get("/storage/")->status, 404);
  for (const auto& line : server->log().lines()) {
    EXPECT_EQ(line.find(kToken), std::string::npos) << "the upload token is never logged";
  }
}

// Uploads land at dir/storage/key on disk, and the second start on the same folder serves what the
// first one wrote.
TEST_F(CloudStorageTest, FilesOfADataFolderOutliveTheServer) {
  std::string dir = foundation::Paths::makeTemporaryDirectory("storage");
  start(dir);
  ASSERT_EQ(upload(kToken, "kept", kPng)->status, 200);
  std::string onDisk;
  EXPECT_TRUE(foundation::readFile(dir + "/storage/kept", onDisk));
  EXPECT_EQ(onDisk, kPng);
  start(dir);
  EXPECT_EQ(client->Get("/storage/kept")->body, kPng);
}

TEST(SandboxServerPayTest, ServesTheUnifiedOrderAtItsAddress) {
  sandbox::Server::Options options;
  // App id, merchant id and merchant key, in that order.
  options.wechatPay = sandbox::WeChatPay::Settings{"wx1234567890abcdef", "1900000109", "merchant-key"};
  sandbox::Server server(options);
  ASSERT_TRUE(server.start());
  EXPECT_EQ(server.unifiedOrderUrl(), server.baseUrl() + "pay/unifiedorder");
  std::map<std::string, std::string> fields = {{"appid", "wx1234567890abcdef"},
                                               {"mch_id", "1900000109"},
                                               {"nonce_str", "7"},
                                               {"body", "支付塔卢沃车费"},
                                               {"out_trade_no", "1-150"},
                                               {"spbill_create_ip", "196.168.1.1"},
                                               {"total_fee", "1234"},
                                               {"trade_type", "APP"},
                                               {"notify_url", "http://x/payment/wx-notify-result"}};
  std::string xml = "<xml>\n";
  // The fields sit in a std::map, so the XML elements go out sorted by name, with the sign element
  // appended last.
  for (const auto& [name, value] : fields) xml += "<" + name + ">" + value + "</" + name + ">\n";
  // The signature is computed with the same merchant key the server was given, so the server's
  // check of it should pass.
  xml += "<sign>" + sandbox::weChatPaySign(fields, "merchant-key") + "</sign>\n</xml>";
  httplib::Client client("127.0.0.1", server.port());
  auto reply = client.Post("/pay/unifiedorder", xml, "text/xml");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->get_header_value("Content-Type"), "application/xml");
  EXPECT_NE(reply->body.find("<result_code>SUCCESS</result_code>"), std::string::npos) << reply->body;
  // The prepay is looked up by the out_trade_no sent above.
  EXPECT_TRUE(server.store().prepayByTrade("1-150"));
}

}  // namespace
