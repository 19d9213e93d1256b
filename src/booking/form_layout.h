#pragma once

#include <memory>
#include <string>

#include "platform/ui/geometry.h"

namespace ui {
class Button;
class ImageView;
class Label;
class TextField;
class View;
}  // namespace ui

// Named views added to a parent, as the cargo screens lay out their outlets.
namespace tlvo::form_layout {

std::shared_ptr<ui::Label> addLabel(const std::shared_ptr<ui::View>& parent, const char* name, ui::Rect frame,
                                    const std::string& text = "");
std::shared_ptr<ui::Button> addButton(const std::shared_ptr<ui::View>& parent, const char* name, ui::Rect frame,
                                      const std::string& title);
std::shared_ptr<ui::ImageView> addImage(const std::shared_ptr<ui::View>& parent, const char* name, ui::Rect frame);
std::shared_ptr<ui::TextField> addField(const std::shared_ptr<ui::View>& parent, const char* name, ui::Rect frame,
                                        const std::string& placeholder);

}  // namespace tlvo::form_layout
