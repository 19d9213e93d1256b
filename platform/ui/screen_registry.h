#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/ui/view_controller.h"

namespace ui {

// Asking for a screen or nib that nobody registered: a fault of the app's layout tables.
class ScreenNotFound : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Stands in for a screen that is not built yet; its view shows
// "placeholder: Storyboard/identifier", or "placeholder: ClassName" for a screen the app
// makes with a plain constructor (the renderer then names it by that class too).
class PlaceholderViewController : public ViewController {
 public:
  PlaceholderViewController(std::string storyboard, std::string identifier);
  explicit PlaceholderViewController(std::string className);
  std::string placeholderText() const;
  void loadView() override;
  std::string screenName() const override;

 private:
  std::string className_;
};

// Where screens come from: a factory per (storyboard name, identifier), in place of
// storyboards; per class name for screens the app makes with a plain constructor; and per
// nib name for views loaded from nibs (cells, small views).
class ScreenRegistry {
 public:
  using ScreenFactory = std::function<std::shared_ptr<ViewController>()>;
  using NibFactory = std::function<std::shared_ptr<View>()>;

  static ScreenRegistry& shared();

  void registerScreen(const std::string& storyboard, const std::string& identifier, ScreenFactory factory);
  // Registers the pair as not built yet: it yields a PlaceholderViewController.
  void registerPlaceholder(const std::string& storyboard, const std::string& identifier);
  bool hasScreen(const std::string& storyboard, const std::string& identifier) const;
  // A new screen for the pair, with its storyboard origin set. Throws ScreenNotFound for a
  // pair nobody registered.
  std::shared_ptr<ViewController> instantiate(const std::string& storyboard,
                                              const std::string& identifier) const;

  // Screens made with a plain constructor, by the class name the app gives them
  // ("TicketViewController"). Lets a screen open another that is not built yet, and the
  // shell open any screen by its class.
  void registerClass(const std::string& className, ScreenFactory factory);
  // Registers the class as not built yet: it yields a PlaceholderViewController naming it.
  void registerClassPlaceholder(const std::string& className);
  bool hasClass(const std::string& className) const;
  // A new screen of the class. Throws ScreenNotFound for a class nobody registered.
  std::shared_ptr<ViewController> instantiateClass(const std::string& className) const;

  void registerNib(const std::string& nibName, NibFactory factory);
  bool hasNib(const std::string& nibName) const;
  // The first top-level view of the nib. Throws ScreenNotFound for an unknown nib.
  std::shared_ptr<View> loadNib(const std::string& nibName) const;

  void reset();

 private:
  std::map<std::pair<std::string, std::string>, ScreenFactory> screens_;
  std::map<std::string, ScreenFactory> classes_;
  std::map<std::string, NibFactory> nibs_;
};

}  // namespace ui
