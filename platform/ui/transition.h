#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace ui {
class View;
class ViewController;
}  // namespace ui

// Internal to the UI layer: one screen change with its appearance callbacks.
namespace ui::detail {

enum class DidOrder { LeavingFirst, ArrivingFirst };

// Loads the arriving screen's view, runs the will-callbacks (leaving screens in the given
// order, then the arriving one), swaps the views, lays out the window, then runs the
// did-callbacks in the given order.
void transition(const std::vector<std::shared_ptr<ViewController>>& leaving,
                const std::shared_ptr<ViewController>& arriving, bool animated, DidOrder order,
                const std::function<void()>& swapViews, const std::shared_ptr<View>& layoutRoot);

}  // namespace ui::detail
