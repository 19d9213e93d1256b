/*
 * Tests an image picker that lists image files from a folder, hands a pick or a cancel to its
 * delegate and gets dismissed; it also tests the assets-library reference URLs and image kind
 * detection. SetUp fills a Pictures folder under home with images, a text file, an oversized
 * image, a subfolder, symlinks that point inside and outside, and a FIFO, sets a 1024-byte limit
 * and installs AvatarScreen as the root. Tests present pickers from that screen, pick through the
 * driver or pickFile, and check the screen's log and image view. TearDown removes each of the four
 * picker settings, whether or not a test set it.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"
#include "platform/ui/asset_library.h"
#include "platform/ui/image.h"
#include "platform/ui/image_picker.h"
#include "platform/ui/render.h"
#include "platform/ui/views.h"
#include "platform/ui/window.h"
#include "support/ui_test.h"

namespace {

using Log = std::vector<std::string>;
using ui::ImagePickerController;
using ui::ImagePickerSourceType;

// 14 bytes in all, an 8-byte header plus "pixels"; that is the size the render check expects.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";
const std::string kJpeg =
    "\xff\xd8\xff\xe0"
    "jfif";

// The screen that asks for a photo and shows it, as the profile screens do.
class AvatarScreen : public ui::ViewController, public ui::ImagePickerControllerDelegate {
 public:
  void viewDidLoad() override {
    photo = std::make_shared<ui::ImageView>();
    photo->setName("imgProPic");
    view()->addSubview(photo);
  }
  // Keeps the whole info for reference checks, logs the image kind or a reference-only pick, then
  // dismisses the picker; the log entries are what the tests compare.
  void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                          const ui::ImagePickerInfo& info) override {
    last = info;
    if (info.originalImage) {
      log.push_back("picked " + info.originalImage->kindName());
      photo->setImage(info.originalImage);
    } else {
      log.push_back("picked by reference");
    }
    picker.dismissViewController(true);
  }
  void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override {
    log.push_back("cancelled");
    picker.dismissViewController(true);
  }
  std::shared_ptr<ui::ImageView> photo;
  ui::ImagePickerInfo last;
  Log log;
};

class ImagePickerTest : public testsupport::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    folder = foundation::Paths::home() + "/Pictures";
    outside = foundation::Paths::home() + "/elsewhere";
    foundation::Paths::ensureDirectory(folder);
    foundation::Paths::ensureDirectory(outside);
    foundation::Paths::ensureDirectory(folder + "/sub");
    write(folder + "/a.png", kPng);
    write(folder + "/b.jpg", kJpeg);
    write(folder + "/notes.txt", "plain words");
    // 14 + 2048 = 2062 bytes, over the 1024-byte limit set below, so this file must be neither
    // offered nor picked.
    write(folder + "/big.png", kPng + std::string(2048, 'x'));
    write(folder + "/sub/c.png", kPng);
    write(outside + "/secret.png", kPng);
    // link_in resolves inside the folder, link_out outside it and link_sub into the subfolder; of
    // the three, only link_in is offered.
    std::filesystem::create_symlink(folder + "/a.png", folder + "/link_in.png");
    std::filesystem::create_symlink(outside + "/secret.png", folder + "/link_out.png");
    std::filesystem::create_symlink("sub/c.png", folder + "/link_sub.png");
    // A non-regular file that still carries an image name; it is expected to be neither offered
    // nor picked.
    ASSERT_EQ(::mkfifo((folder + "/fifo.png").c_str(), 0600), 0);
    foundation::Settings::shared().set(ImagePickerController::kMaxBytesSetting, 1024);
    screen = std::make_shared<AvatarScreen>();
    window()->setRootViewController(screen);
  }
  void TearDown() override {
    // Each setting a test may change is removed, so a value set in one test does not reach the
    // next.
    for (auto key : {ImagePickerController::kMaxBytesSetting, ImagePickerController::kCameraSetting,
                     ImagePickerController::kFolderSetting, ImagePickerController::kReferenceOnlySetting})
      foundation::Settings::shared().remove(key);
    UITest::TearDown();
  }
  static void write(const std::string& path, const std::string& data) {
    // ASSERT in a void helper returns only from this helper; the caller goes on unless it checks
    // for a fatal failure itself.
    ASSERT_TRUE(foundation::writeFileAtomically(path, data));
  }
  // Builds, configures and presents a new picker on each call; a pick dismisses the picker, so
  // tests call this again before the next pick.
  std::shared_ptr<ImagePickerController> present(
      ImagePickerSourceType type = ImagePickerSourceType::PhotoLibrary) {
    auto picker = std::make_shared<ImagePickerController>();
    picker->setSourceType(type);
    picker->setDelegate(screen);
    screen->presentViewController(picker, true);
    return picker;
  }

  std::string folder, outside;
  std::shared_ptr<AvatarScreen> screen;
};

TEST_F(ImagePickerTest, OffersOnlyTheImageFilesOfItsFolder) {
  auto picker = present();
  // Only regular image files directly in the folder and within the limit are listed, in name
  // order; link_in counts because its target lies in the folder.
  EXPECT_EQ(picker->offeredFiles(), (Log{"a.png", "b.jpg", "link_in.png"}));
  EXPECT_EQ(ImagePickerController::folder(), folder);

  struct Case {
    std::string name;
    bool picks;
  };
  const Case cases[] = {
      {"a.png", true},
      {"b.jpg", true},
      {"link_in.png", true},
      {"link_out.png", false},
      {"link_sub.png", false},
      {"sub/c.png", false},
      {"../elsewhere/secret.png", false},
      {outside + "/secret.png", false},
      {"sub", false},
      {"notes.txt", false},
      {"big.png", false},
      {"fifo.png", false},
      {"missing.png", false},
      {"", false},
      {"..", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // pickFile returns whether a pick happened and otherwise fills error; a pick dismisses the
    // picker, so a new one is presented for the next case.
    EXPECT_EQ(picker->pickFile(c.name, &error), c.picks);
    EXPECT_EQ(error.empty(), c.picks) << error;
    if (c.picks) picker = present();
  }
  // The three successful picks, in table order: a.png, b.jpg, then link_in.png, which reads as
  // png.
  EXPECT_EQ(screen->log, (Log{"picked png", "picked jpeg", "picked png"}));
}

TEST_F(ImagePickerTest, APickReachesTheDelegateOnceAndTheImageViewShowsItsBytes) {
  present();
  EXPECT_NE(driver.render().find("Screen ImagePickerController \"照片\""), std::string::npos);
  // Cell [0,1] is section 0, row 1, the second offered file, b.jpg, which the row tap below picks.
  EXPECT_NE(driver.render().find("Cell [0,1]\n"), std::string::npos);
  driver.pickPhoto("a.png");
  EXPECT_EQ(screen->log, (Log{"picked png"}));
  EXPECT_EQ(screen->presentedViewController(), nullptr);
  ASSERT_NE(screen->photo->image(), nullptr);
  EXPECT_EQ(screen->photo->image()->data(), kPng);
  // Once dismissed, only the avatar screen remains, its image showing kPng's 14 bytes.
  EXPECT_EQ(driver.render(), "Screen AvatarScreen\n  Image #imgProPic image=<png 14 bytes>\n");
  // With no picker on screen, the driver has nothing to pick from and throws.
  EXPECT_THROW(driver.pickPhoto("a.png"), ui::DriverError);

  // A person's tap on a row picks as well.
  present();
  driver.selectRow("photoList", {0, 1});
  EXPECT_EQ(screen->log, (Log{"picked png", "picked jpeg"}));
  EXPECT_EQ(screen->photo->image()->kind(), ui::Image::Kind::JPEG);
}

TEST_F(ImagePickerTest, CancelReachesTheDelegateOnce) {
  present();
  // notes.txt is not offered, so the pick throws and the picker stays up for the cancel tap.
  EXPECT_THROW(driver.pickPhoto("notes.txt"), ui::DriverError);
  driver.tap("取消");
  EXPECT_EQ(screen->log, (Log{"cancelled"}));
  EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(ImagePickerTest, WithoutAnAnswerOfItsOwnThePickerDismissesItself) {
  // Silent implements neither delegate method, so the picker has to dismiss itself after both a
  // pick and a cancel.
  class Silent : public ui::ImagePickerControllerDelegate {};
  auto silent = std::make_shared<Silent>();
  for (bool pick : {true, false}) {
    auto picker = std::make_shared<ImagePickerController>();
    picker->setDelegate(silent);
    screen->presentViewController(picker, false);
    if (pick)
      driver.pickPhoto("b.jpg");
    else
      driver.cancelPhotoPicker();
    EXPECT_EQ(screen->presentedViewController(), nullptr);
  }
}

TEST_F(ImagePickerTest, TheCameraIsASettingAndShootsFromTheSameFolder) {
  // With no camera setting stored, the camera counts as available, and it shoots from the same
  // folder.
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
  auto camera = present(ImagePickerSourceType::Camera);
  EXPECT_EQ(camera->title(), "相机");
  driver.pickPhoto("a.png");
  EXPECT_EQ(screen->log, (Log{"picked png"}));

  // Once the setting is false, the camera source offers nothing and shows a placeholder, while the
  // library stays available.
  foundation::Settings::shared().set(ImagePickerController::kCameraSetting, false);
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera));
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
  camera = present(ImagePickerSourceType::Camera);
  EXPECT_TRUE(camera->offeredFiles().empty());
  EXPECT_TRUE(driver.isShowing("没有照片"));
  EXPECT_THROW(driver.pickPhoto("a.png"), ui::DriverError);
}

TEST_F(ImagePickerTest, AnotherFolderAndAMissingOne) {
  // The folder setting replaces the default folder, so only that folder's image is listed.
  foundation::Settings::shared().set(ImagePickerController::kFolderSetting, outside);
  auto picker = present();
  EXPECT_EQ(picker->offeredFiles(), (Log{"secret.png"}));
  picker->cancel();
  foundation::Settings::shared().set(ImagePickerController::kFolderSetting, outside + "/none");
  picker = present();
  EXPECT_TRUE(picker->offeredFiles().empty());
  // A folder that does not exist lists nothing, and picking by name fails too.
  EXPECT_FALSE(picker->pickFile("secret.png"));
}

TEST_F(ImagePickerTest, LibraryPicksCarryAReferenceThatTheAssetsLibraryReadsBack) {
  // assetForURL answers on a later loop turn: the first check confirms there is no answer yet, and
  // drain delivers it; the optional tells "no answer" apart from a null image.
  auto read = [&](const std::string& url) {
    std::optional<std::shared_ptr<const ui::Image>> answer;
    ui::AssetsLibrary::assetForURL(url, [&](std::shared_ptr<const ui::Image> image) { answer = image; });
    EXPECT_FALSE(answer) << "the answer comes on a later turn";
    loop().drain();
    EXPECT_TRUE(answer) << url;
    return answer.value_or(nullptr);
  };

  present();
  driver.pickPhoto("a.png");
  EXPECT_EQ(screen->last.referenceURL, ui::AssetsLibrary::referenceURLForFile("a.png"));
  auto image = read(screen->last.referenceURL);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->data(), kPng);

  present(ImagePickerSourceType::Camera);
  driver.pickPhoto("a.png");
  // Camera picks carry an empty reference URL.
  EXPECT_EQ(screen->last.referenceURL, "") << "a new shot is in no library yet";

  // In reference-only mode the delegate gets no image, only a URL that the library reads back.
  foundation::Settings::shared().set(ImagePickerController::kReferenceOnlySetting, true);
  present();
  driver.pickPhoto("b.jpg");
  EXPECT_EQ(screen->last.originalImage, nullptr);
  EXPECT_EQ(screen->log.back(), "picked by reference");
  ASSERT_NE(read(screen->last.referenceURL), nullptr);
  EXPECT_EQ(read(screen->last.referenceURL)->kind(), ui::Image::Kind::JPEG);

  // Only photos the picker would offer are read back.
  for (const std::string& url :
       {ui::AssetsLibrary::referenceURLForFile("link_out.png"),
        ui::AssetsLibrary::referenceURLForFile("notes.txt"),
        ui::AssetsLibrary::referenceURLForFile("../elsewhere/secret.png"),
        std::string("assets-library://asset/asset?id=sub%2Fc.png"),
        std::string("assets-library://asset/asset?id=%zz"), std::string("assets-library://asset/asset?id="),
        std::string("file://") + folder + "/a.png"})
    EXPECT_EQ(read(url), nullptr) << url;
}

// Reference URLs escape the file name so that it survives the round trip, spaces, percent signs
// and query characters included.
TEST(AssetsLibrary, ReferencesNameTheFileEscaped) {
  for (std::string name : {"a.png", "我的 照片.png", "100%.jpg", "a&b=c?.png"}) {
    std::string url = ui::AssetsLibrary::referenceURLForFile(name);
    EXPECT_EQ(ui::AssetsLibrary::fileForReferenceURL(url), name) << url;
  }
  EXPECT_EQ(ui::AssetsLibrary::referenceURLForFile("a b.png"), "assets-library://asset/asset?id=a%20b.png");
  // A URL that is not an assets-library reference yields nullopt.
  EXPECT_EQ(ui::AssetsLibrary::fileForReferenceURL("http://host/a.png"), std::nullopt);
}

// fromData picks the kind from the leading bytes; cases with an empty kind expect no image at all.
TEST(Image, KindBySignature) {
  struct Case {
    std::string data;
    const char* kind;
  };
  const Case cases[] = {
      {kPng, "png"},
      {kJpeg, "jpeg"},
      {"GIF87a....", "gif"},
      {"GIF89a....", "gif"},
      {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "webp"},
      {"BM\x36\0", "bmp"},
      {std::string("RIFF\x10\0\0\0WAVE", 12), ""},
      {std::string("\x89PNG", 4), ""},
      {"<html>", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    auto image = ui::Image::fromData(c.data);
    // A null image maps to "", the expected kind for the rejected inputs.
    EXPECT_EQ(image ? image->kindName() : "", c.kind);
    if (image) {
      // Detection keeps the bytes unchanged.
      EXPECT_EQ(image->data(), c.data);
    }
  }
}

}  // namespace
