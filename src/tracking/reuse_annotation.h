#pragma once

#include <string>

#include "platform/map/map_view.h"

namespace tlvo {

// The pin record of both order-in-progress maps: an annotation view class that also plays the
// annotation, with its coordinate, title, subtitle and the pin image (a resource name). The
// screens make it with the plain constructor and use it only as the annotation; the map shows it
// with a separate pin view reused under "reuseAnnotation".
class ReuseAnnotation : public map::AnnotationView, public map::Annotation {
 public:
  ReuseAnnotation() = default;
  ReuseAnnotation(location::Coordinate2D coordinate, std::string image)
      : annoImage(std::move(image)), coordinate_(coordinate) {}
  std::string kind() const override { return "ReuseAnnotation"; }

  location::Coordinate2D coordinate() const override { return coordinate_; }
  void setCoordinate(location::Coordinate2D coordinate) { coordinate_ = coordinate; }
  std::string title() const override { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  std::string subtitle() const override { return subtitle_; }
  void setSubtitle(std::string subtitle) { subtitle_ = std::move(subtitle); }

  std::string annoImage;  // the pin image

 private:
  location::Coordinate2D coordinate_;
  std::string title_;
  std::string subtitle_;
};

}  // namespace tlvo
