// The car types' icons and the free drivers' idle driving.

#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/clock.h"
#include "sandbox/app_server.h"
#include "sandbox/car_icons.h"
#include "sandbox/cruise.h"
#include "sandbox/geo.h"
#include "sandbox/seed.h"
#include "sandbox/server.h"
#include "support/main_loop.h"

namespace {

using foundation::Value;
using sandbox::AppServer;
using sandbox::Store;

// The one listed type expected to have no icon: its icon field is empty and its icon path answers
// 404.
constexpr long long kTypeWithoutIcon = 4;

// Lists the types through the app's request, then fetches each type's icon path from the same
// server, so the listed URL and what is served are checked together.
TEST(CarTypeIcons, EveryTypeButOneHasAnIconOfItsOwnServedAsPng) {
  auto store = std::make_shared<Store>();
  AppServer server(store, std::make_shared<foundation::VirtualClock>());
  // Only prefixed into the icon URLs; the test calls the server in process and never connects to
  // this address.
  server.setBaseUrl("http://127.0.0.1:9/");
  Value reply = server.handle("owner/walker-types", {});
  ASSERT_EQ(reply["success"], 1);
  std::set<std::string> pictures;
  for (const auto& type : reply["data"]["walker_types"]) {
    const long long id = type["id"];
    SCOPED_TRACE(id);
    const std::string icon = type["icon"];
    const std::string path = sandbox::carTypeIconPath(id);
    auto served = server.respond({"GET", path, {}, ""});
    if (id == kTypeWithoutIcon) {
      EXPECT_EQ(icon, "");
      EXPECT_EQ(served.status, 404);
      continue;
    }
    EXPECT_EQ(icon, "http://127.0.0.1:9/" + path);
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.contentType, "image/png");
    // rfind with position 0 returns 0 only when the body begins with the PNG signature.
    EXPECT_EQ(served.body.rfind("\x89PNG\r\n\x1a\n", 0), 0u);
    pictures.insert(served.body);
  }
  // One distinct body per type with an icon: with 5 types listed, 4 pictures, so two types sharing
  // one picture would fail here.
  EXPECT_EQ(pictures.size(), reply["data"]["walker_types"].size() - 1);
  // An id that is not among the listed types has no icon either.
  EXPECT_EQ(server.respond({"GET", "walker-type/icon/99.png", {}, ""}).status, 404);
}

TEST(CarTypeIcons, TheIconIsAWellFormedPicture) {
  const std::string png = sandbox::carTypeIcon(2);
  // IHDR: 32 x 32, 8-bit RGB; then IDAT and IEND.
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  // After the 8-byte signature come IHDR's 4-byte length and 4-byte name at offset 12, then width
  // and height as 4-byte big-endian numbers from offset 16.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x20\0\0\0\x20", 8));
  EXPECT_NE(png.find("IDAT"), std::string::npos);
  // IEND is the last chunk, and its name is followed only by its 4-byte CRC, hence size minus 8.
  EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
  EXPECT_NE(png, sandbox::carTypeIcon(3));
}

class CruiseTest : public testsupport::VirtualTimeTest {
 protected:
  std::unique_ptr<sandbox::Server> start(bool autopilot) {
    sandbox::Server::Options options;
    options.clock = clock;
    options.autopilot.enabled = autopilot;
    // The loop below advances the clock by the same 10 each step and expects every free driver to
    // have moved by then.
    options.autopilot.cruiseInterval = 10;
    auto server = std::make_unique<sandbox::Server>(options);
    EXPECT_TRUE(server->start());
    return server;
  }
  static sandbox::Position at(const Value& walker) {
    return {foundation::numberOf(walker["latitude"]), foundation::numberOf(walker["longitude"])};
  }
};

// Over 60 steps each driver stays within 1 km of its seeded spot, a free one moves between 10 and
// 50 metres per step, and a busy one does not move.
TEST_F(CruiseTest, FreeDriversMoveOnALoopWithinAKilometreOfTheirSpot) {
  auto server = start(true);
  const auto spots = sandbox::seededDriverSpots();
  double farthest = 0;
  for (int step = 1; step <= 60; ++step) {
    const auto before = server->store().walkers();
    advance(10);
    for (const auto& walker : server->store().walkers()) {
      const long long id = foundation::integerOf(walker["id"]);
      SCOPED_TRACE(id);
      // at() throws for a walker without a seeded spot, so every walker in the store must be one
      // of the seeded drivers.
      const auto spot = spots.at(id);
      const double fromSpot = sandbox::distanceKm(spot, at(walker));
      farthest = std::max(farthest, fromSpot);
      EXPECT_LE(fromSpot, 1.0);
      for (const auto& old : before) {
        if (old["id"] != walker["id"]) continue;
        const double moved = sandbox::distanceKm(at(old), at(walker));
        if (foundation::integerOf(walker["is_available"]) == 1) {
          EXPECT_GT(moved, 0.01);
          EXPECT_LT(moved, 0.05);
        } else {
          EXPECT_EQ(moved, 0);  // busy drivers are the autopilot's
        }
      }
    }
  }
  // The largest distance over all drivers and steps, so one driver reaching 300 m is enough.
  EXPECT_GT(farthest, 0.3);  // they do go round
  server->stop();
}

// Steps a Cruise directly on a store, with no server or clock: each step must bring the displaced
// driver about kStepKm closer to its spot, within 10 m.
TEST_F(CruiseTest, AFreeDriverFarFromItsLoopWalksBack) {
  auto store = std::make_shared<Store>();
  auto walker = store->walker(304).value();
  const sandbox::Position home = at(walker);
  walker["latitude"] = home.latitude + 0.02;  // about 2.2 km north
  store->putWalker(walker);
  auto cruise = std::make_shared<sandbox::Cruise>(store, sandbox::seededDriverSpots());
  double before = sandbox::distanceKm(home, at(store->walker(304).value()));
  for (int i = 0; i < 5; ++i) {
    cruise->step();
    const double now = sandbox::distanceKm(home, at(store->walker(304).value()));
    EXPECT_NEAR(before - now, sandbox::Cruise::kStepKm, 0.01);
    before = now;
  }
}

TEST_F(CruiseTest, NothingMovesWithoutTheSimulatedDrivers) {
  auto server = start(false);
  const auto before = server->store().walkers();
  advance(100);
  EXPECT_EQ(server->store().walkers(), before);
  server->stop();
}

// Stopping before the snapshot means any later movement could only come from a cruise still
// running after stop.
TEST_F(CruiseTest, NothingMovesAfterTheServerStops) {
  auto server = start(true);
  server->stop();
  const auto before = server->store().walkers();
  advance(100);
  EXPECT_EQ(server->store().walkers(), before);
}

}  // namespace
