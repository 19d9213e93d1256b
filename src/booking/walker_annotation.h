#pragma once

#include <memory>
#include <string>

#include "platform/map/map_view.h"
#include "platform/ui/views.h"

namespace tlvo {

// A driver pin: the annotation (coordinate, title) and, in one class, the view that shows it with
// its own image in a 30 x 30 image view. The home map also shows the user's position with one.
class WalkerAnnotation : public map::AnnotationView, public map::Annotation {
 public:
  // As an annotation (a driver's record on the map).
  WalkerAnnotation() = default;
  // As a view: a clear background and a 30 x 30 image view at its origin.
  WalkerAnnotation(const std::shared_ptr<map::Annotation>& annotation, const std::string& reuseIdentifier);
  std::string kind() const override { return "WalkerAnnotation"; }

  location::Coordinate2D coordinate() const override { return coordinate_; }
  void setCoordinate(location::Coordinate2D coordinate) { coordinate_ = coordinate; }
  std::string title() const override { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  std::string subtitle() const override { return subtitle_; }
  void setSubtitle(std::string subtitle) { subtitle_ = std::move(subtitle); }

  const std::string& customImage() const { return customImage_; }
  // Stores the image and shows it in the image view, when there is one.
  void setCustomImage(std::string image);
  std::shared_ptr<ui::ImageView> imageView() const { return imageView_.lock(); }

 private:
  location::Coordinate2D coordinate_;
  std::string title_;
  std::string subtitle_;
  std::string customImage_;
  std::weak_ptr<ui::ImageView> imageView_;
};

}  // namespace tlvo
