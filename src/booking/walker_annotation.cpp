/*
 * Builds the view side of the driver pin. The constructor adds a 30 × 30 image view and keeps only
 * a weak reference to it. setCustomImage shows the stored image both as the view's own image and
 * in that image view.
 */
#include "booking/walker_annotation.h"

namespace tlvo {

namespace {
constexpr double kImageSide = 30;
}

WalkerAnnotation::WalkerAnnotation(const std::shared_ptr<map::Annotation>& annotation,
                                   const std::string& reuseIdentifier)
    : map::AnnotationView(annotation, reuseIdentifier) {
  setBackgroundColor(ui::Color::clear());
  auto image = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kImageSide, kImageSide));
  addSubview(image);
  imageView_ = image;
}

void WalkerAnnotation::setCustomImage(std::string image) {
  customImage_ = std::move(image);
  setImage(customImage_);
  if (auto view = imageView_.lock()) view->setImageName(customImage_);
}

}  // namespace tlvo
