#include "server/request_params.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/preferences.h"
#include "platform/net/form_encoding.h"
#include "store/user_defaults_keys.h"
#include "support/ui_test.h"

namespace {

using foundation::Value;
using tlvo::RequestParams;

// What the form carries, as the server reads it.
std::string form(const Value& params) {
  return net::formEncode(params);
}

// The identity and the order id every screen sends, whether it reads the login itself or takes the
// stored one: a guest, a half-stored login, ids as numbers and as the texts an order may hold.
struct Case {
  const char* what;
  Value ownerId;
  Value token;
  Value orderId;
  const char* identity;
  const char* withOrder;
};
const Case kCases[] = {
    {"signed in", 57, "tok", 102, "owner_id=57&token=tok", "order_id=102&owner_id=57&token=tok"},
    {"guest", nullptr, nullptr, 102, "", "order_id=102"},
    {"token lost", 57, nullptr, 102, "owner_id=57", "order_id=102&owner_id=57"},
    {"id as text", 57, "tok", "34", "owner_id=57&token=tok", "order_id=34&owner_id=57&token=tok"},
    {"id beyond 32 bits", "57", "tok", 4294967398LL, "owner_id=57&token=tok",
     "order_id=4294967398&owner_id=57&token=tok"},
};

TEST(RequestParamsTest, IdentityLeavesOutWhatIsAbsent) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(form(RequestParams::identity(c.ownerId, c.token)), c.identity);
    EXPECT_EQ(form(RequestParams::orderIdentity(c.ownerId, c.token, c.orderId)), c.withOrder);
  }
  EXPECT_EQ(RequestParams::identity(nullptr, nullptr), Value::object());
}

class StoredRequestParamsTest : public testsupport::UITest {
 protected:
  void TearDown() override {
    for (const char* key : {tlvo::UserDefaultsKeys::kUserId, tlvo::UserDefaultsKeys::kUserToken})
      foundation::Preferences::standard().removeObjectForKey(key);
    UITest::TearDown();
  }
};

TEST_F(StoredRequestParamsTest, TheStoredLoginGivesTheSameParameters) {
  auto& preferences = foundation::Preferences::standard();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    preferences.setObjectForKey(c.ownerId, tlvo::UserDefaultsKeys::kUserId);
    preferences.setObjectForKey(c.token, tlvo::UserDefaultsKeys::kUserToken);
    EXPECT_EQ(form(RequestParams::storedIdentity()), c.identity);
    EXPECT_EQ(form(RequestParams::storedOrderIdentity(c.orderId)), c.withOrder);
  }
}

}  // namespace
