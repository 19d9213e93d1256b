#include "platform/ui/screen_registry.h"

#include "platform/ui/views.h"

namespace ui {

PlaceholderViewController::PlaceholderViewController(std::string storyboard, std::string identifier) {
  setStoryboardOrigin(std::move(storyboard), std::move(identifier));
}

std::string PlaceholderViewController::placeholderText() const {
  return "placeholder: " + storyboardName() + "/" + storyboardIdentifier();
}

void PlaceholderViewController::loadView() {
  auto view = std::make_shared<View>(screenBounds());
  auto label = std::make_shared<Label>(Rect(0, 0, view->bounds().width(), 44));
  label->setName("placeholder");
  label->setText(placeholderText());
  view->addSubview(label);
  setView(view);
}

ScreenRegistry& ScreenRegistry::shared() {
  static ScreenRegistry registry;
  return registry;
}

void ScreenRegistry::registerScreen(const std::string& storyboard, const std::string& identifier,
                                    ScreenFactory factory) {
  screens_[{storyboard, identifier}] = std::move(factory);
}

void ScreenRegistry::registerPlaceholder(const std::string& storyboard, const std::string& identifier) {
  registerScreen(storyboard, identifier, [storyboard, identifier] {
    return std::make_shared<PlaceholderViewController>(storyboard, identifier);
  });
}

bool ScreenRegistry::hasScreen(const std::string& storyboard, const std::string& identifier) const {
  return screens_.count({storyboard, identifier}) > 0;
}

std::shared_ptr<ViewController> ScreenRegistry::instantiate(const std::string& storyboard,
                                                            const std::string& identifier) const {
  auto it = screens_.find({storyboard, identifier});
  if (it == screens_.end())
    throw ScreenNotFound("no screen \"" + identifier + "\" in storyboard \"" + storyboard + "\"");
  auto vc = it->second();
  if (!vc) throw ScreenNotFound("the factory of \"" + storyboard + "/" + identifier + "\" made no screen");
  vc->setStoryboardOrigin(storyboard, identifier);
  return vc;
}

void ScreenRegistry::registerNib(const std::string& nibName, NibFactory factory) {
  nibs_[nibName] = std::move(factory);
}

bool ScreenRegistry::hasNib(const std::string& nibName) const {
  return nibs_.count(nibName) > 0;
}

std::shared_ptr<View> ScreenRegistry::loadNib(const std::string& nibName) const {
  auto it = nibs_.find(nibName);
  if (it == nibs_.end()) throw ScreenNotFound("no nib \"" + nibName + "\"");
  auto view = it->second();
  if (!view) throw ScreenNotFound("the factory of nib \"" + nibName + "\" made no view");
  return view;
}

void ScreenRegistry::reset() {
  screens_.clear();
  nibs_.clear();
}

}  // namespace ui
