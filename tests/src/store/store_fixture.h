#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/paths.h"
#include "store/db_file.h"

namespace storetest {

// Names of the tables in the file.
inline std::vector<std::string> tableNames() {
  std::vector<std::string> names;
  for (const auto& row :
       tlvo::DbFile::dataTableWithName("sqlite_master").value_or(std::vector<tlvo::DictRow>{})) {
    if (row.at("type") == "table" && row.at("name") != "sqlite_sequence") names.push_back(row.at("name"));
  }
  return names;
}

// Each test gets its own app home, so the database file starts absent.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = foundation::Paths::makeTemporaryDirectory("tlvo-store-");
    ASSERT_FALSE(home_.empty());
    foundation::Paths::setHome(home_);
  }
  void TearDown() override {
    tlvo::DbFile::waitForBackgroundWork();  // nothing of the test's writes goes on after it
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }

  static std::string dbPath() { return tlvo::DbFile::sharedInstance().dataFilePath(); }
  static bool dbExists() { return std::filesystem::exists(dbPath()); }

  static std::vector<std::string> tableNames() { return storetest::tableNames(); }

  // Puts a folder in the database file's place, so the database can't be opened.
  void breakTheFile() {
    std::filesystem::remove_all(dbPath());
    ASSERT_TRUE(std::filesystem::create_directory(dbPath()));
  }

  std::string home_;
};

}  // namespace storetest
