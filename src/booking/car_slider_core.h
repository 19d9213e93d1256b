#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tlvo {

// The car-type slider of the home map, as plain arithmetic: one slot per car type across the
// screen, a handle that snaps to slots, and the touch rules of the handle and of the area
// around it. Widths and positions are whole points (integer arithmetic, divisions truncate) as
// the slider has always computed them; touch positions arrive as fractional points.
//
// Slots are 1-based. With no car type there is no slot: every answer that names a slot is
// nullopt and nothing moves.
class CarSlider {
 public:
  // How a snap runs: while a finger drags (the handle stays under it) or when it lifts.
  enum class Mode { Dragging, Release };

  // A marker or connector image in the slider area.
  struct Piece {
    std::string image;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Piece&) const = default;
  };
  // A name label's frame and look.
  struct LabelLook {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int grey = 0;  // text colour, grey level out of 255
    bool operator==(const LabelLook&) const = default;
  };

  CarSlider(int screenWidth, int slotCount, int handleWidth);

  int slotCount() const { return count_; }
  // Screen width / slot count, truncated; 0 without slots.
  int oneWidth() const { return oneWidth_; }
  int handleWidth() const { return handleWidth_; }
  bool empty() const { return count_ <= 0; }

  // The slot under x: x / oneWidth + 1, kept within 1 ... slotCount (a tap at the right edge of
  // a screen that does not divide evenly would otherwise name a slot past the list).
  std::optional<int> slotAt(int x) const;
  // The handle's left edge when it rests in the slot.
  int handleXForSlot(int slot) const;
  // Where the slot's selection reads the handle: its left edge plus half its width.
  int handleCentre(double handleX) const { return static_cast<int>(handleX + handleWidth_ / 2); }

  // A snap in the release mode to the slot under x: the slot, where the handle comes to rest,
  // and the type selected once the animation has ended (read back from the resting handle).
  struct Snap {
    int slot = 0;
    int handleX = 0;
    int waType = 0;
    bool operator==(const Snap&) const = default;
  };
  std::optional<Snap> snap(int x) const;

  // The markers (one per slot) and connectors (between neighbouring slots) of the slider area.
  std::vector<Piece> markers() const;
  std::vector<Piece> connectors() const;
  // The name label of slot index i (0-based) when `selected` is the selected slot.
  LabelLook label(int index, int selected) const;

  // Drags of the handle itself (its control events); x is the touch in the slider area.
  struct HandleMove {
    bool moves = false;  // the handle's centre goes to x
    int snapX = 0;       // then the slot under this x is chosen in the dragging mode
  };
  // The finger at x while dragging the handle (handleFrameWidth: the handle's frame width).
  HandleMove dragMoving(double x, double handleFrameWidth) const;

  struct HandleRelease {
    bool toggleInfoPanel = false;  // a tap, or a release close to where the handle started
    bool centreToFinger = false;   // the handle's centre goes to x first
    int target = 0;                // the x whose slot is chosen in the release mode
    std::optional<int> newBeginX;  // the new reference x of the tap test
  };
  // The finger lifts at x; moved: the handle was dragged since its last release; beginX: the
  // reference x of the tap test.
  HandleRelease dragEnded(double x, double handleFrameWidth, bool moved, int beginX) const;

  // The left and right limits of the handle's left edge.
  int minHandleX() const { return (oneWidth_ - handleWidth_) / 2; }
  int maxHandleX() const { return (count_ - 1) * oneWidth_ + (oneWidth_ - handleWidth_) / 2; }

 private:
  int count_;
  int oneWidth_;
  int handleWidth_;
};

// The touches on the area around the slider: horizontal drags move the handle, a quick vertical
// flick shows or hides the info panel, a tap chooses the slot under the finger.
class SliderTouches {
 public:
  struct Point {
    double x = 0;
    double y = 0;
  };
  // What a move does.
  struct Move {
    enum class Kind { None, ShowPanel, HidePanel, Drag } kind = Kind::None;
    double handleX = 0;  // Drag: the handle's new left edge
    int snapX = 0;       // Drag: then the slot under this x in the dragging mode
  };

  void began(Point p, double time);
  // p: the touch now, q: where it was at the previous event; handleX: the handle's left edge.
  Move moved(Point p, Point q, double time, double handleX, const CarSlider& slider);
  // The x whose slot is chosen in the release mode.
  int ended(Point p, Point q, double handleX, const CarSlider& slider) const;

  bool isClick() const { return isClick_; }

 private:
  Point beganPoint_;
  bool isClick_ = false;
  double previousTime_ = 0;
};

}  // namespace tlvo
