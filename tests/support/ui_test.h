#pragma once

#include <memory>
#include <string>

#include "platform/foundation/paths.h"
#include "platform/ui/application.h"
#include "platform/ui/driver.h"
#include "platform/ui/window.h"
#include "support/main_loop.h"

namespace testsupport {

// A fresh UI layer on virtual time: new key window, empty screen registry, no notification
// hook, and a temporary app home.
class UITest : public VirtualTimeTest {
 protected:
  void SetUp() override {
    VirtualTimeTest::SetUp();
    foundation::Paths::setHome(foundation::Paths::makeTemporaryDirectory("ui-test"));
    ui::resetForTesting();
  }
  void TearDown() override {
    ui::resetForTesting();
    VirtualTimeTest::TearDown();
  }

  static std::shared_ptr<ui::Window> window() { return ui::Application::shared().keyWindow(); }

  ui::Driver driver;
};

}  // namespace testsupport
