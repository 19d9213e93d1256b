#pragma once

#include <memory>

#include "booking/car_slider_core.h"
#include "platform/ui/controls.h"
#include "platform/ui/view.h"

namespace tlvo {

class OrderMapVC;

// The touch area around the car-type slider: a horizontal drag moves the handle and snaps it
// when the finger lifts, a quick vertical flick shows or hides the info panel, a tap chooses the
// slot under the finger. It also carries the info panel up with it.
class SelectCarView : public ui::View {
 public:
  using ui::View::View;
  std::string kind() const override { return "SelectCarView"; }

  // Outlets: the handle (the home screen's) and the home screen.
  std::weak_ptr<ui::Button> btnSelectCar;
  std::weak_ptr<OrderMapVC> parentVC;

  // The touch, in this view's coordinates, and the event's time in seconds.
  void touchBegan(ui::Point location, double time);
  void touchMoved(ui::Point location, ui::Point previousLocation, double time);
  void touchEnded(ui::Point location, ui::Point previousLocation);

 private:
  // The slider of the parent's screen and car types, as the touch began.
  CarSlider slider_{0, 0, 0};
  SliderTouches touches_;
};

}  // namespace tlvo
