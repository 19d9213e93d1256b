/*
 * Tests the screen registry, which maps storyboard-and-identifier pairs, class names and nib names
 * to factories and runs the factory again on every request. A screen made through a pair carries
 * its storyboard name and identifier, with a screenName that joins them by a slash, while a screen
 * constructed directly takes its class name as screenName. A lookup that finds no usable factory
 * throws ScreenNotFound naming what was asked for, and placeholders render a label naming the
 * screen they stand for.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/render.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "support/ui_test.h"

namespace {

class OrderProgressVC : public ui::ViewController {};

class ScreenRegistryTest : public testsupport::UITest {
 protected:
  ui::ScreenRegistry& registry = ui::ScreenRegistry::shared();
};

TEST_F(ScreenRegistryTest, MakesANewScreenPerCallWithItsOrigin) {
  registry.registerScreen("Main_iPhone", "orderProgressVC",
                          [] { return std::make_shared<OrderProgressVC>(); });
  auto first = registry.instantiate("Main_iPhone", "orderProgressVC");
  auto second = registry.instantiate("Main_iPhone", "orderProgressVC");
  // Two calls give two objects, so the factory runs for each request rather than being cached.
  EXPECT_NE(first, second);
  EXPECT_NE(std::dynamic_pointer_cast<OrderProgressVC>(first), nullptr);
  EXPECT_EQ(first->storyboardName(), "Main_iPhone");
  EXPECT_EQ(first->storyboardIdentifier(), "orderProgressVC");
  EXPECT_EQ(first->screenName(), "Main_iPhone/orderProgressVC");
  // Without a registry origin, screenName falls back to the class name.
  EXPECT_EQ(std::make_shared<OrderProgressVC>()->screenName(), "OrderProgressVC");
}

TEST_F(ScreenRegistryTest, UnknownPairsAndNibsAreErrorsNamingWhatWasAskedFor) {
  registry.registerScreen("Main_iPhone", "loginVC", [] { return std::make_shared<ui::ViewController>(); });
  registry.registerScreen("Broken", "none", [] { return nullptr; });
  const std::pair<std::string, std::string> unknown[] = {
      {"Main_iPhone", "homeVC"},   // known storyboard, unknown identifier
      {"CommonRoute", "loginVC"},  // known identifier in another storyboard
      {"Broken", "none"},          // a factory that makes nothing
  };
  // A pair matches only as a whole, and a factory that returns null counts as not found; each
  // error message must contain the identifier asked for.
  for (const auto& [storyboard, identifier] : unknown) {
    SCOPED_TRACE(storyboard + "/" + identifier);
    try {
      registry.instantiate(storyboard, identifier);
      ADD_FAILURE() << "no error";
    } catch (const ui::ScreenNotFound& e) {
      EXPECT_NE(std::string(e.what()).find(identifier), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(registry.hasScreen("Main_iPhone", "loginVC"));
  EXPECT_FALSE(registry.hasScreen("Main_iPhone", "homeVC"));
  // Nibs have their own table, so an unregistered nib name throws the same error.
  EXPECT_THROW(registry.loadNib("TLMainSliderMenuCityCell"), ui::ScreenNotFound);
}

TEST_F(ScreenRegistryTest, APlaceholderSaysWhichScreenItStandsFor) {
  registry.registerPlaceholder("OrderMapStoryboard", "orderMapVC");
  auto vc = registry.instantiate("OrderMapStoryboard", "orderMapVC");
  ASSERT_NE(std::dynamic_pointer_cast<ui::PlaceholderViewController>(vc), nullptr);
  // The placeholder's screenName is the pair, and the driver can find its label.
  window()->setRootViewController(vc);
  EXPECT_EQ(ui::renderWindow(),
            "Screen OrderMapStoryboard/orderMapVC\n"
            "  Label #placeholder \"placeholder: OrderMapStoryboard/orderMapVC\"\n");
  EXPECT_TRUE(driver.isShowing("placeholder: OrderMapStoryboard/orderMapVC"));
}

TEST_F(ScreenRegistryTest, ScreensMadeWithAPlainConstructorComeByClassName) {
  registry.registerClass("OrderProgressVC", [] { return std::make_shared<OrderProgressVC>(); });
  auto first = registry.instantiateClass("OrderProgressVC");
  EXPECT_NE(std::dynamic_pointer_cast<OrderProgressVC>(first), nullptr);
  EXPECT_NE(first, registry.instantiateClass("OrderProgressVC"));
  EXPECT_TRUE(first->storyboardName().empty());
  // Classes and storyboard pairs are apart.
  EXPECT_FALSE(registry.hasScreen("", "OrderProgressVC"));
  EXPECT_THROW(registry.instantiate("", "OrderProgressVC"), ui::ScreenNotFound);
  try {
    registry.instantiateClass("TicketViewController");
    ADD_FAILURE() << "no error";
  } catch (const ui::ScreenNotFound& e) {
    EXPECT_NE(std::string(e.what()).find("TicketViewController"), std::string::npos) << e.what();
  }

  registry.registerClassPlaceholder("TicketViewController");
  EXPECT_TRUE(registry.hasClass("TicketViewController"));
  // After the placeholder is registered, the class name that threw above resolves and renders its
  // label.
  window()->setRootViewController(registry.instantiateClass("TicketViewController"));
  EXPECT_EQ(ui::renderWindow(),
            "Screen TicketViewController\n"
            "  Label #placeholder \"placeholder: TicketViewController\"\n");
}

TEST_F(ScreenRegistryTest, NibsMakeAFreshViewEachTime) {
  registry.registerNib("TLMainSliderMenuCityCell", [] {
    return std::make_shared<ui::TableViewCell>(ui::CellStyle::Default, "TLMainSliderMenuCityCell");
  });
  auto a = registry.loadNib("TLMainSliderMenuCityCell");
  auto b = registry.loadNib("TLMainSliderMenuCityCell");
  // Each load runs the factory again, giving distinct cells that carry the registered reuse
  // identifier.
  EXPECT_NE(a, b);
  auto cell = std::dynamic_pointer_cast<ui::TableViewCell>(a);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->reuseIdentifier(), "TLMainSliderMenuCityCell");
}

}  // namespace
