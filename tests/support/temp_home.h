#pragma once

#include <filesystem>
#include <string>

#include "platform/foundation/paths.h"

namespace testsupport {

// A fresh app home in a temporary folder for the life of the object; removed afterwards.
class TempHome {
 public:
  TempHome() : dir_(foundation::Paths::makeTemporaryDirectory("tlvo-home-")) {
    foundation::Paths::setHome(dir_);
  }
  ~TempHome() {
    foundation::waitForFileFlushes();  // no write still on its way makes its folders again
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

}  // namespace testsupport
