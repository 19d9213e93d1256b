#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

namespace ui {

class ImagePickerController;

// What a pick hands over: the photo as its bytes, and for a photo of the library its
// reference in the photo library (AssetsLibrary reads it back). A library photo that the
// picker hands over by reference only has no bytes here.
struct ImagePickerInfo {
  std::shared_ptr<const Image> originalImage;
  std::string referenceURL;
};

// Without an answer of its own, the delegate lets the picker dismiss itself (animated).
class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                  const ImagePickerInfo& info);
  virtual void imagePickerControllerDidCancel(ImagePickerController& picker);
};

enum class ImagePickerSourceType { PhotoLibrary, Camera, SavedPhotosAlbum };

// The photo picker, a screen the app presents. The photos on offer are the image files of
// one folder (a setting): regular files right in it, or links to such files inside it, no
// larger than the size limit, whose bytes start with an image signature; anything that
// leads outside the folder is never read. The camera shoots from the same folder, when the
// device has one (a setting). A person picks a photo from the list (photoList) or cancels
// ("取消", pickerCancel); the delegate then hears picked or cancelled.
class ImagePickerController : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  // "image_picker.folder": the folder of the photos ("" = <home>/Pictures).
  static constexpr const char* kFolderSetting = "image_picker.folder";
  // "image_picker.max_bytes" (default 10 MiB): larger files are not offered.
  static constexpr const char* kMaxBytesSetting = "image_picker.max_bytes";
  // "device.camera_available" (default true).
  static constexpr const char* kCameraSetting = "device.camera_available";
  // "image_picker.reference_only" (default false): library picks hand over the reference
  // alone, as the platform does for a photo it does not hold at hand.
  static constexpr const char* kReferenceOnlySetting = "image_picker.reference_only";
  static void registerDefaults();

  // The library's photo of that file name, read by the folder's rules; null, with the reason
  // in error, when there is none.
  static std::shared_ptr<const Image> photoNamed(const std::string& name, std::string* error = nullptr);

  static bool isSourceTypeAvailable(ImagePickerSourceType type);
  // The folder the photos come from.
  static std::string folder();

  ImagePickerSourceType sourceType() const { return sourceType_; }
  void setSourceType(ImagePickerSourceType type) { sourceType_ = type; }
  void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }

  // The file names on offer, sorted (nothing when the source is not available).
  std::vector<std::string> offeredFiles() const;
  // A person picks the photo of that file name: the delegate hears it with the photo. False,
  // with the reason in error, when no such photo is on offer or it cannot be read.
  bool pickFile(const std::string& name, std::string* error = nullptr);
  // A person cancels: the delegate hears it.
  void cancel();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  int tableViewNumberOfRowsInSection(TableView&, int) override;
  std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, const IndexPath&) override;
  void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath&) override;

 private:
  ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
  std::weak_ptr<ImagePickerControllerDelegate> delegate_;
  std::vector<std::string> shown_;
  std::shared_ptr<TableView> list_;
  std::shared_ptr<Label> empty_;
};

}  // namespace ui
