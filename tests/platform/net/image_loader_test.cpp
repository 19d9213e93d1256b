/*
 * Tests the shared image loader against a local HTTP server under virtual time. Each test gets a
 * fresh home directory. A view is given the image for an address, the bytes are stored in a cache
 * file for that address under the caches directory, and failed or rejected addresses leave the
 * placeholder on the view. Each test starts and ends with an empty memory cache, and TearDown
 * removes the size-limit setting, so no cached image or limit carries into the next test.
 */
#include "platform/net/image_loader.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"
#include "platform/ui/views.h"
#include "support/http_test_server.h"
#include "support/main_loop.h"
#include "support/temp_home.h"

namespace {

using net::ImageLoader;

// Shared body prefix. The routes append "A", "B" or 4096 bytes to it, so the two same-named images
// differ and big.png is larger than the limit set in the failure test.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";

class ImageLoaderTest : public testsupport::VirtualTimeTest {
 protected:
  void SetUp() override {
    VirtualTimeTest::SetUp();
    ImageLoader::shared().clearMemoryCache();
    // Two addresses that end in the same last part but serve different bodies, so one shared cache
    // file would show up as a wrong body.
    server.http.Get("/a/avatar.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kPng + "A", "image/png");
    });
    server.http.Get("/b/avatar.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kPng + "B", "image/png");
    });
    // The routes from here down fail in three ways: a 404 status, a non-image content type, and a
    // body over the size limit.
    server.http.Get("/missing.png",
                    [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server.http.Get("/page.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>not an image</html>", "text/html");
    });
    server.http.Get("/big.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kPng + std::string(4096, 'x'), "image/png");
    });
    server.start();
  }
  void TearDown() override {
    // Drops the 1024-byte limit one test sets, so later tests download without it.
    foundation::Settings::shared().remove(net::kImageMaxBytesSetting);
    ImageLoader::shared().clearMemoryCache();
    VirtualTimeTest::TearDown();
  }

  // Loads the address into a new view with the placeholder "placeholder"; returns the view once done.
  std::shared_ptr<ui::ImageView> load(const std::string& url, bool* loaded = nullptr) {
    auto view = std::make_shared<ui::ImageView>();
    bool finished = false, ok = false;
    ImageLoader::shared().setImage(view, url, "placeholder", [&](bool result) {
      finished = true;
      ok = result;
    });
    // When the completion never comes, runUntil gives false and the test fails. The view is still
    // returned so the caller's checks run.
    EXPECT_TRUE(loop().runUntil([&] { return finished; }));
    if (loaded) *loaded = ok;
    return view;
  }

  testsupport::TempHome home;
  testsupport::HttpTestServer server;
};

TEST_F(ImageLoaderTest, AddressesSharingTheirLastPartGetTheirOwnCacheFiles) {
  const std::string a = server.baseUrl() + "a/avatar.png";
  const std::string b = server.baseUrl() + "b/avatar.png";
  EXPECT_EQ(load(a)->imageURL(), a);
  EXPECT_EQ(load(b)->imageURL(), b);
  // Asserted before reading, so a shared path stops the test here rather than at a confusing body
  // mismatch.
  ASSERT_NE(ImageLoader::cacheFileForURL(a), ImageLoader::cacheFileForURL(b));
  std::string fileA, fileB;
  ASSERT_TRUE(foundation::readFile(ImageLoader::cacheFileForURL(a), fileA));
  ASSERT_TRUE(foundation::readFile(ImageLoader::cacheFileForURL(b), fileB));
  EXPECT_EQ(fileA, kPng + "A");
  EXPECT_EQ(fileB, kPng + "B");
  EXPECT_EQ(std::filesystem::path(ImageLoader::cacheFileForURL(a)).parent_path(),
            std::filesystem::path(foundation::Paths::caches()) / "images");

  // Served from the disk cache once the memory cache is gone, with the server stopped.
  ImageLoader::shared().clearMemoryCache();
  server.stop();
  auto view = std::make_shared<ui::ImageView>();
  // No completion is passed and the loop is never run, so the disk hit must set the view within
  // this call.
  ImageLoader::shared().setImage(view, a, "placeholder");
  EXPECT_EQ(view->imageURL(), a);
  // An empty name shows the placeholder was replaced, not left beside the image.
  EXPECT_EQ(view->imageName(), "");
}

TEST_F(ImageLoaderTest, AFailedDownloadLeavesThePlaceholder) {
  // Limit of 1024 bytes. big.png's body is 8 + 6 + 4096 = 4110 bytes, so it fails on size alone.
  foundation::Settings::shared().set(net::kImageMaxBytesSetting, 1024);
  for (const std::string path : {"missing.png", "page.png", "big.png"}) {
    SCOPED_TRACE(path);
    bool loaded = true;
    auto view = load(server.baseUrl() + path, &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(view->imageName(), "placeholder");
    EXPECT_EQ(view->imageURL(), "");
    // A failed download writes no cache file for its address.
    EXPECT_FALSE(std::filesystem::exists(ImageLoader::cacheFileForURL(server.baseUrl() + path)));
  }
}

TEST_F(ImageLoaderTest, TextsThatAreNotWebAddressesFetchNothingAndReadNoFile) {
  // A real file that exists, so a loader that read plain paths would succeed and the test would
  // catch it.
  const std::string local = foundation::Paths::caches() + "/secret.png";
  ASSERT_TRUE(foundation::writeFileAtomically(local, kPng));
  // A bare path, a file scheme, an ftp scheme, a rooted path, an empty text, and a scheme with no
  // host.
  for (const std::string& url : std::vector<std::string>{local, "file://" + local, "ftp://127.0.0.1/x.png",
                                                         "/Caches/x.png", "", "http://"}) {
    SCOPED_TRACE(url);
    auto view = std::make_shared<ui::ImageView>();
    bool called = false, ok = true;
    ImageLoader::shared().setImage(view, url, "placeholder", [&](bool result) {
      called = true;
      ok = result;
    });
    // Checked without running the loop, so rejection must call back within setImage and queue no
    // download.
    EXPECT_TRUE(called);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ImageLoader::shared().pending(), 0);
    EXPECT_EQ(view->imageName(), "placeholder");
    EXPECT_EQ(view->imageURL(), "");
  }
}

}  // namespace
