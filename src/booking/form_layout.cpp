#include "booking/form_layout.h"

#include "platform/ui/controls.h"
#include "platform/ui/text_input.h"
#include "platform/ui/views.h"

namespace tlvo::form_layout {

std::shared_ptr<ui::Label> addLabel(const std::shared_ptr<ui::View>& parent, const char* name, ui::Rect frame,
                                    const std::string& text) {
  auto label = std::make_shared<ui::Label>(frame);
  label->setName(name);
  label->setText(text);
  parent->addSubview(label);
  return label;
}

std::shared_ptr<ui::Button> addButton(const std::shared_ptr<ui::View>& parent, const char* name, ui::Rect frame,
                                      const std::string& title) {
  auto button = std::make_shared<ui::Button>(frame);
  button->setName(name);
  button->setTitle(title);
  parent->addSubview(button);
  return button;
}

std::shared_ptr<ui::ImageView> addImage(const std::shared_ptr<ui::View>& parent, const char* name, ui::Rect frame) {
  auto image = std::make_shared<ui::ImageView>(frame);
  image->setName(name);
  parent->addSubview(image);
  return image;
}

std::shared_ptr<ui::TextField> addField(const std::shared_ptr<ui::View>& parent, const char* name, ui::Rect frame,
                                        const std::string& placeholder) {
  auto field = std::make_shared<ui::TextField>(frame);
  field->setName(name);
  field->setPlaceholder(placeholder);
  parent->addSubview(field);
  return field;
}

}  // namespace tlvo::form_layout
