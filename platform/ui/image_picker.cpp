/*
 * Lets a person pick a photo from one configured folder and hands it to a delegate. Both the list
 * and a pick read files only through readPhoto, which resolves the name, refuses anything whose
 * resolved parent is not the folder, and reads through one descriptor under the size limit.
 * offeredFiles reads the first bytes of each entry to build the list that viewWillAppear keeps in
 * shown_. photoNamed reads a whole file for a pick.
 */
#include "platform/ui/image_picker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/foundation/paths.h"
#include "platform/foundation/settings.h"
#include "platform/ui/asset_library.h"

namespace ui {

namespace fs = std::filesystem;

namespace {

constexpr double kDefaultMaxBytes = 10 * 1024 * 1024;

double maxBytes() {
  return foundation::Settings::shared().number(ImagePickerController::kMaxBytesSetting, kDefaultMaxBytes);
}

// Only a single entry name passes: an empty name, ".", "..", or a name with a slash or NUL would
// not name one file directly in the folder.
bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// The bytes of the file `name` right in `folder`, when it (or what it links to) is a regular
// file inside the folder within the size limit; else empty with the reason in error. Reads
// only through the resolved path, refusing a link that appears in between. With `peek`, reads
// no more than that many bytes from the start.
std::optional<std::string> readPhoto(const fs::path& folder, const std::string& name, std::string& error,
                                     size_t peek = 0) {
  if (!isPlainName(name)) {
    error = "not a file name of the photo folder";
    return std::nullopt;
  }
  std::error_code ec;
  fs::path root = fs::canonical(folder, ec);
  if (ec) {
    error = "the photo folder cannot be read";
    return std::nullopt;
  }
  // Resolves every link, so the check below sees where the name finally leads; a dangling link
  // fails as no such photo.
  fs::path resolved = fs::canonical(root / name, ec);
  if (ec) {
    error = "no such photo";
    return std::nullopt;
  }
  // Only files directly in the folder pass. A link a.png to <folder>/sub/b.png resolves to parent
  // <folder>/sub and is refused, as is a link leading out of the folder.
  if (resolved.parent_path() != root) {
    error = "the photo lies outside the photo folder";
    return std::nullopt;
  }
  // Opens the resolved path, not the name. O_NOFOLLOW fails if its last part has become a link
  // since resolving, and O_NONBLOCK keeps the open of a FIFO from waiting for a writer.
  int fd = ::open(resolved.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = "the photo cannot be read";
    return std::nullopt;
  }
  struct stat st {};
  std::string data;
  // fstat on the open descriptor checks the very file that will be read, not the path.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) error = "not a regular file";
  if (ok && static_cast<double>(st.st_size) > maxBytes()) {
    ok = false;
    error = "the photo is larger than the size limit";
  }
  if (ok) {
    char buffer[65536];
    ssize_t n;
    // With peek, each read asks for at most what is still missing: peek 16 with nothing read yet
    // gives min(16, 65536) = 16. Without peek, each read asks for a full buffer.
    while ((n = ::read(fd, buffer, peek ? std::min(peek - data.size(), sizeof buffer) : sizeof buffer)) > 0) {
      data.append(buffer, static_cast<size_t>(n));
      if (peek && data.size() >= peek) break;
      // Counted again while reading, since the file may grow after fstat.
      if (static_cast<double>(data.size()) > maxBytes()) {
        ok = false;
        error = "the photo is larger than the size limit";
        break;
      }
    }
    // The loop ends on 0 at end of file, or on a negative value after a read error; only the
    // second case fails.
    if (n < 0) {
      ok = false;
      error = "the photo cannot be read";
    }
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return data;
}

}  // namespace

void ImagePickerControllerDelegate::imagePickerControllerDidFinishPickingMediaWithInfo(
    ImagePickerController& picker, const ImagePickerInfo&) {
  picker.dismissViewController(true);
}

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker) {
  picker.dismissViewController(true);
}

void ImagePickerController::registerDefaults() {
  auto& settings = foundation::Settings::shared();
  settings.registerDefault(kFolderSetting, "");
  settings.registerDefault(kMaxBytesSetting, kDefaultMaxBytes);
  settings.registerDefault(kCameraSetting, true);
  settings.registerDefault(kReferenceOnlySetting, false);
}

// error is written only on failure, with readPhoto's reason or "not an image".
std::shared_ptr<const Image> ImagePickerController::photoNamed(const std::string& name, std::string* error) {
  std::string reason;
  std::shared_ptr<const Image> image;
  if (auto data = readPhoto(folder(), name, reason)) {
    image = Image::fromData(std::move(*data));
    if (!image) reason = "not an image";
  }
  if (!image && error) *error = reason;
  return image;
}

// Only the camera can be unavailable, and only when the camera setting is false.
bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type) {
  return type != ImagePickerSourceType::Camera || foundation::Settings::shared().flag(kCameraSetting, true);
}

std::string ImagePickerController::folder() {
  std::string configured = foundation::Settings::shared().text(kFolderSetting);
  return configured.empty() ? foundation::Paths::home() + "/Pictures" : configured;
}

std::vector<std::string> ImagePickerController::offeredFiles() const {
  std::vector<std::string> names;
  if (!isSourceTypeAvailable(sourceType_)) return names;
  std::error_code ec;
  fs::path root = folder();
  // Iteration stops quietly at the first directory error, keeping the names gathered so far.
  // Entries that readPhoto refuses (links leading out, non-regular or oversized files) are
  // skipped.
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::string error;
    // The start of a file tells whether it is an image.
    auto data = readPhoto(root, name, error, 16);
    // Sixteen bytes cover the furthest signature check, WEBP at offsets 8 to 11; shorter files
    // fail kindOf.
    if (data && Image::kindOf(*data)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool ImagePickerController::pickFile(const std::string& name, std::string* error) {
  if (!isSourceTypeAvailable(sourceType_)) {
    if (error) *error = "this device has no camera";
    return false;
  }
  auto image = photoNamed(name, error);
  if (!image) return false;
  // Holds the controller alive while the delegate runs, since dismissing may drop the last other
  // reference.
  auto keep = shared_from_this();
  ImagePickerInfo info{image, ""};
  // Camera picks carry the bytes only. Library and album picks also carry the reference, and with
  // the reference-only setting they lose the bytes.
  if (sourceType_ != ImagePickerSourceType::Camera) {
    info.referenceURL = AssetsLibrary::referenceURLForFile(name);
    if (foundation::Settings::shared().flag(kReferenceOnlySetting)) info.originalImage = nullptr;
  }
  if (auto d = delegate())
    d->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
  else
    dismissViewController(true);
  return true;
}

void ImagePickerController::cancel() {
  auto keep = shared_from_this();
  if (auto d = delegate())
    d->imagePickerControllerDidCancel(*this);
  else
    dismissViewController(true);
}

void ImagePickerController::viewDidLoad() {
  auto root = view();
  auto cancelButton = std::make_shared<Button>(Rect(root->bounds().width() - 70, 20, 60, 44));
  cancelButton->setName("pickerCancel");
  cancelButton->setTitle("取消");
  // The button's action holds the controller weakly, so the view tree it sits in does not keep the
  // controller alive.
  std::weak_ptr<ImagePickerController> weak =
      std::static_pointer_cast<ImagePickerController>(shared_from_this());
  cancelButton->addAction(
      [weak](Control&) {
        if (auto self = weak.lock()) self->cancel();
      },
      ControlEvent::TouchUpInside);
  root->addSubview(cancelButton);
  list_ = std::make_shared<TableView>(Rect(0, 64, root->bounds().width(), root->bounds().height() - 64));
  list_->setName("photoList");
  list_->setDataSource(self<TableViewDataSource>());
  list_->setDelegate(self<TableViewDelegate>());
  root->addSubview(list_);
  empty_ = std::make_shared<Label>(Rect(0, 120, root->bounds().width(), 44));
  empty_->setText("没有照片");
  empty_->setTextAlignment(TextAlignment::Center);
  root->addSubview(empty_);
}

// The list is rebuilt at each appearance, so files added to the folder since then show up. The
// empty label shows only when nothing is on offer.
void ImagePickerController::viewWillAppear(bool) {
  setTitle(sourceType_ == ImagePickerSourceType::Camera ? "相机" : "照片");
  shown_ = offeredFiles();
  empty_->setHidden(!shown_.empty());
  list_->reloadData();
}

int ImagePickerController::tableViewNumberOfRowsInSection(TableView&, int) {
  return static_cast<int>(shown_.size());
}

std::shared_ptr<TableViewCell> ImagePickerController::tableViewCellForRowAtIndexPath(TableView& table,
                                                                                     const IndexPath& path) {
  auto cell = table.dequeueReusableCell("photo");
  if (!cell) cell = std::make_shared<TableViewCell>(CellStyle::Default, "photo");
  cell->textLabel()->setText(shown_[path.row]);
  return cell;
}

void ImagePickerController::tableViewDidSelectRowAtIndexPath(TableView& table, const IndexPath& path) {
  table.deselectRowAtIndexPath(path);
  pickFile(shown_[path.row]);
}

}  // namespace ui
