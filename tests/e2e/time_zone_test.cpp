// The app reads the server's times in the device's zone, a setting; the sandbox writes them in
// its own zone, a setting too. Both are the demo city's by default, so a launch on a machine in
// any zone reads the server's times right. CTest also runs this file under TZ=UTC and
// TZ=America/New_York.

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "e2e/sandbox_app_test.h"
#include "model/order.h"
#include "server/login_util.h"
#include "server/request_params.h"
#include "server/tl_order_api.h"
#include "util/tl_time_util.h"

namespace {

using foundation::Value;

class TimeZoneEndToEnd : public testsupport::SandboxAppTest {
 protected:
  void SetUp() override {
    SandboxAppTest::SetUp();
    tlvo::registerStartupScreens();
  }
};

TEST_F(TimeZoneEndToEnd, ANewOrdersCreationTimeReadsBackAsTheInstantItWasMade) {
  const char* tz = std::getenv("TZ");
  SCOPED_TRACE(std::string("TZ=") + (tz ? tz : "(unset)"));
  tlvo::LoginUtil::loginWithParamAndFromView(
      {{"phone", "13800000000"}, {"password", "123456"}, {"device_type", "ios"}}, nullptr);
  ASSERT_TRUE(loop().settle());

  advance(3600.5);  // the sandbox keeps the main loop's clock
  const double made = loop().now();
  Value params = tlvo::RequestParams::storedIdentity();
  params.update({{"start_place", "A"},
                 {"latitude", "22.54"},
                 {"longitude", "114.06"},
                 {"dest_place", "B"},
                 {"D_latitude", "22.53"},
                 {"D_longitude", "113.95"},
                 {"type", "7"}});
  std::shared_ptr<tlvo::Order> order;
  tlvo::TLOrderAPI::createTaxiOrderWithParamDataSuccessBlockAndRequestErrorBlock(
      params, [&](const std::vector<tlvo::MappedNode>& nodes) { order = nodes.at(0).record<tlvo::Order>(); },
      nullptr);
  ASSERT_TRUE(loop().settle());
  ASSERT_NE(order, nullptr);

  const std::string createdAt = foundation::textOf(order->created_at);
  const auto read = tlvo::TLTimeUtil::dateFromString(createdAt);
  ASSERT_TRUE(read.has_value()) << createdAt;
  EXPECT_EQ(*read, std::floor(made)) << createdAt;
  advance(90);
  EXPECT_EQ(tlvo::TLTimeUtil::createTimeSinceNow(createdAt), 90);
}

}  // namespace
