/*
 * Small builders for the cargo screens. Each one creates a view of the wanted kind through
 * addNamedSubview, which names it and places it at the given frame on the parent. It then sets the
 * view's one piece of text (label text, button title or field placeholder) and returns the view so
 * the caller can keep it as an outlet.
 */
#include "booking/form_layout.h"

#include "platform/ui/controls.h"
#include "platform/ui/text_input.h"
#include "platform/ui/views.h"
#include "util/view_helpers.h"

namespace tlvo::form_layout {

std::shared_ptr<ui::Label> addLabel(const std::shared_ptr<ui::View>& parent, const char* name, ui::Rect frame,
                                    const std::string& text) {
  auto label = addNamedSubview<ui::Label>(*parent, name, frame);
  label->setText(text);
  return label;
}

std::shared_ptr<ui::Button> addButton(const std::shared_ptr<ui::View>& parent, const char* name, ui::Rect frame,
                                      const std::string& title) {
  auto button = addNamedSubview<ui::Button>(*parent, name, frame);
  button->setTitle(title);
  return button;
}

// Nothing is set on the image view here; the caller supplies its image.
std::shared_ptr<ui::ImageView> addImage(const std::shared_ptr<ui::View>& parent, const char* name, ui::Rect frame) {
  return addNamedSubview<ui::ImageView>(*parent, name, frame);
}

std::shared_ptr<ui::TextField> addField(const std::shared_ptr<ui::View>& parent, const char* name, ui::Rect frame,
                                        const std::string& placeholder) {
  auto field = addNamedSubview<ui::TextField>(*parent, name, frame);
  field->setPlaceholder(placeholder);
  return field;
}

}  // namespace tlvo::form_layout
