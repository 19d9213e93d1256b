/*
 * Builds the shared pieces of the top bar and the page area, each with a name and a frame measured
 * from the screen's bounds.
 */
#include "promotions/promotions_views.h"

#include "platform/ui/views.h"

namespace tlvo {

std::shared_ptr<ui::Label> makeTitleLabel(const std::string& title) {
  // Leaves a 70-point margin on both sides: the 70 left offset plus a width of the screen minus
  // 140.
  auto label = std::make_shared<ui::Label>(ui::Rect(70, 27, ui::screenBounds().width() - 140, 30));
  label->setName("titleLabel");
  label->setText(title);
  label->setTextAlignment(ui::TextAlignment::Center);
  return label;
}

std::shared_ptr<ui::Button> makeBarButton(const std::string& name, const std::string& title, const ui::Rect& frame) {
  auto button = std::make_shared<ui::Button>(frame);
  button->setName(name);
  button->setTitle(title);
  return button;
}

std::shared_ptr<ui::WebView> makePageView(const std::string& name) {
  const ui::Rect screen = ui::screenBounds();
  // Starts at 64, below the bar, and fills the rest of the screen's height.
  auto page = std::make_shared<ui::WebView>(ui::Rect(0, 64, screen.width(), screen.height() - 64));
  page->setName(name);
  return page;
}

}  // namespace tlvo
