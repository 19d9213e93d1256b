// The cargo order from the form's OK to the waiting screen, against the sandbox over loopback on
// virtual time: the legs measured by the directions stand-in, the estimate, the multi-stop order as
// the server stores it, the local order row, and the refusals on the way.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "booking/broadcast_view_controller.h"
#include "booking/estimate_cost_vc.h"
#include "booking/order_info_core.h"
#include "booking/order_info_vc.h"
#include "e2e/sandbox_app_test.h"
#include "model/order.h"
#include "model/walker_type.h"
#include "navigation/storyboard_screen_ids.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/preferences.h"
#include "platform/net/reachability.h"
#include "platform/ui/alert.h"
#include "platform/ui/screen_registry.h"
#include "server/afn_helper.h"
#include "store/db_file.h"
#include "store/local_tables.h"
#include "store/user_defaults_keys.h"

namespace {

using foundation::Value;
using Keys = tlvo::UserDefaultsKeys;
using Ids = tlvo::StoryboardScreenIds;

// A pick-up or stop: the text the form shows and the coordinate handed with it.
struct Place {
  const char* address;
  double latitude, longitude;
};
// openForm uses index 0 as the pick-up and index i as stop i, so a case with n stops uses the
// first n entries and the longest case uses all eleven.
const Place kPlaces[] = {
    {"福田区福中三路2012号", 22.5433, 114.0577},
    {"福田区红荔路6030号", 22.5558, 114.0551},
    {"福田区福华三路111号", 22.5335, 114.0556},
    {"福田区华强北路", 22.5441, 114.0855},
    {"福田区笋岗西路3001号", 22.5596, 114.0910},
    // The form's most stops (11) with long addresses: a body far over 8 KB.
    {"深圳市福田区福田街道福华三路与金田路交汇处东南侧卓越世纪中心一号楼二十八层东侧电梯厅出来左转第三间",
     22.5362, 114.0602},
    {"深圳市福田区华富街道深南中路与彩田路交汇处西北侧新世界商务中心大厦十九层北区货运电梯旁边的仓库",
     22.5412, 114.0701},
    {"深圳市福田区莲花街道红荔西路与景田路交汇处东北侧景田综合市场一楼水产区往里走到底右手边第五个档口",
     22.5553, 114.0398},
    {"深圳市福田区沙头街道滨河大道与新洲路交汇处西南侧中央西谷大厦地下二层停车场电梯口等候收货人过来",
     22.5269, 114.0469},
    {"深圳市福田区园岭街道八卦路与上步北路交汇处八卦岭工业区第四百二十一栋三楼印刷厂门口卸货区请联系",
     22.5581, 114.0953},
    {"深圳市福田区香蜜湖街道农林路与侨香路交汇处东侧香蜜湖一号花园第七栋二单元一楼大堂门卫处代为签收",
     22.5487, 114.0235}};

class CargoOrderEndToEnd : public testsupport::SandboxAppTest {
 protected:
  void SetUp() override {
    SandboxAppTest::SetUp();
    // The log is hooked before signing in, so the launch's own requests are recorded too.
    tlvo::AFNHelper::requestLog = [this](const std::string& line) { sent.push_back(line); };
    ASSERT_TRUE(launchSignedIn("13900000000", "654321"));
    foundation::Preferences::standard().setObjectForKey("深圳市", Keys::kCityNow);
  }
  void TearDown() override {
    // The lambda holds this, so it is cleared before the fixture goes away; the network comes back
    // and the loop settles before the screens and the delegate's order are dropped.
    tlvo::AFNHelper::requestLog = nullptr;
    net::Reachability::shared().setStatus(net::Reachability::Status::reachable);
    loop().settle();
    form.reset();
    window()->setRootViewController(nullptr);
    delegate->mainNavigationController = nullptr;
    delegate->order = nullptr;
    SandboxAppTest::TearDown();
  }

  // The form for a van (type 2: 40 yuan for 5 km, then 4 a km) from the first place, pushed over the
  // home map, with `count` stops filled in from the places.
  void openForm(int count, long long type = 2) {
    // A car type built by hand with the prices the form and estimate read; its id goes to the
    // server, and the case with 99 expects a refusal.
    auto van = std::make_shared<tlvo::WalkerType>();
    van->id = type;
    van->name = "中面包车";
    van->base_price = "40";
    van->price_per_kilometer = "4";
    form = std::dynamic_pointer_cast<tlvo::OrderInfoVC>(
        ui::ScreenRegistry::shared().instantiate(Ids::kMainIPhone, Ids::kOrderInfoVC));
    ASSERT_NE(form, nullptr);
    form->setWalkerType(van);
    form->setStartAddress(kPlaces[0].address);
    form->setStartCoordinate({kPlaces[0].latitude, kPlaces[0].longitude});
    delegate->mainNavigationController->pushViewController(form, false);
    loop().settle();
    // Each addMoreAddress adds one stop row; with the pick-up and first stop already there, count
    // − 2 calls give count entries, e.g. 11 stops need 9.
    for (int i = 2; i < count; ++i) form->addMoreAddress();
    for (int i = 1; i < count; ++i) {
      const std::string n = std::to_string(i);
      // Stop i gets place i, a receiver name ending in i and phoneOf(i), replacing whatever the
      // form had put in the row.
      form->allAddressArray[i] = tlvo::order_info::makeStop(
          kPlaces[i].address, {kPlaces[i].latitude, kPlaces[i].longitude}, "收货人" + n, phoneOf(i));
    }
  }
  // The receivers' phones; the fourth stop's carries quotes, which the order row keeps whole.
  static std::string phoneOf(int stop) {
    // Every other stop gets the same prefix followed by its index, e.g. stop 2 ends in 02.
    return stop == 3 ? "137'0000\"0003" : "1370000000" + std::to_string(stop);
  }
  // OK on the form, then on the estimate.
  std::shared_ptr<tlvo::EstimateCostVC> estimate() {
    driver.tap("btnOK");
    loop().settle();
    // Null when the visible screen is not the estimate, which each caller asserts against.
    return std::dynamic_pointer_cast<tlvo::EstimateCostVC>(window()->visibleViewController());
  }
  size_t sentCount(const std::string& path) const {
    size_t n = 0;
    // The path is matched with a leading slash and a trailing space, so a longer path that starts
    // with the same text is not counted.
    for (const auto& line : sent) n += line.find("/" + path + " ") != std::string::npos;
    return n;
  }
  std::optional<tlvo::DictRow> orderRow(long long orderId) {
    // A missing table reads as no rows; order_id is compared as its decimal text.
    for (const auto& row :
         tlvo::DbFile::dataTableWithName(tlvo::tables::kOrderTable).value_or(std::vector<tlvo::DictRow>{}))
      if (row.count("order_id") && row.at("order_id") == std::to_string(orderId)) return row;
    return std::nullopt;
  }

  std::shared_ptr<tlvo::OrderInfoVC> form;
  std::vector<std::string> sent;
};

TEST_F(CargoOrderEndToEnd, TheOrderReachesTheServerOrIsRefused) {
  enum class Token { Valid, Expired };
  struct Case {
    const char* what;
    int stops;
    long long type = 2;
    bool cityNow = true;
    bool loggedIn = true;
    bool online = true;
    Token token = Token::Valid;
    // Refused: the alert's tag and message; none: sent.
    std::optional<std::pair<int, std::string>> alert;
  };
  // All cases share one launch and one signed-in owner; each case undoes its own changes at the
  // end of the loop body.
  const std::vector<Case> cases = {
      {"two stops", 2, 2, true, true, true, Token::Valid, std::nullopt},
      {"four stops", 4, 2, true, true, true, Token::Valid, std::nullopt},
      {"eleven stops with long addresses", 11, 2, true, true, true, Token::Valid, std::nullopt},
      {"no city known", 3, 2, false, true, true, Token::Valid, std::nullopt},
      {"logged out", 2, 2, true, false, true, Token::Valid, {{911, "您还未登录!"}}},
      {"offline", 2, 2, true, true, false, Token::Valid, {{0, "网络繁忙，请稍后再试."}}},
      {"the login expired", 2, 2, true, true, true, Token::Expired, {{4003, "登陆失效，请重新登陆"}}},
      {"another error (an unknown car type)", 2, 99, true, true, true, Token::Valid, {{0, "发单失败！"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& prefs = foundation::Preferences::standard();
    if (!c.cityNow) prefs.removeObjectForKey(Keys::kCityNow);
    openForm(c.stops, c.type);
    auto screen = estimate();
    ASSERT_NE(screen, nullptr);
    // The estimate measures one leg per pair of neighbouring places, so n stops give n − 1
    // distances.
    EXPECT_EQ(screen->allDistanceArray.size(), static_cast<size_t>(c.stops - 1));

    // The faults are applied only after the estimate is shown, so only the final OK, the send,
    // meets them.
    if (!c.loggedIn) prefs.setBoolForKey(false, Keys::kIsLogin);
    if (!c.online) net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
    if (c.token == Token::Expired)
      server->store().updateOwner(58, [](Value& owner) { owner["token_expiry"] = "2000-01-01 00:00:00"; });
    // sent keeps growing across cases, so the count is taken before the tap and compared as a
    // difference.
    const size_t sentBefore = sentCount("owner/batch-order-created");
    driver.tap("btnOK");
    loop().settle();

    if (c.alert) {
      auto alert = std::dynamic_pointer_cast<ui::AlertView>(window()->topPanel());
      ASSERT_NE(alert, nullptr);
      EXPECT_EQ(alert->tag(), c.alert->first);
      EXPECT_EQ(alert->message(), c.alert->second);
      // A logged-out or offline app refuses before sending; an expired login or an unknown car
      // type is sent once and refused by the reply.
      EXPECT_EQ(sentCount("owner/batch-order-created") - sentBefore, c.loggedIn && c.online ? 1u : 0u);
      EXPECT_EQ(window()->visibleViewController(), screen);
      EXPECT_TRUE(screen->btnOK->isEnabled()) << "a refusal leaves OK usable";
      // Dismissed so the next case starts with no panel on top, which the sent branch asserts.
      alert->dismissWithClickedButtonIndex(0, false);
    } else {
      ASSERT_EQ(window()->topPanel(), nullptr);
      auto waiting =
          std::dynamic_pointer_cast<tlvo::BroadcastViewController>(window()->visibleViewController());
      ASSERT_NE(waiting, nullptr);
      // One order object is shared by the waiting screen, the app delegate and the form.
      EXPECT_EQ(waiting->order, form->order);
      EXPECT_EQ(delegate->order, form->order);
      const long long id = foundation::integerOf(form->order->order_id);
      auto stored = server->store().order(id);
      ASSERT_TRUE(stored);
      // The legs as the server parsed them back.
      const Value& legs = (*stored)["batch_orders"];
      ASSERT_EQ(legs.size(), static_cast<size_t>(c.stops - 1));
      for (int i = 0; i + 1 < c.stops; ++i) {
        // Legs are numbered from 1; leg i runs from place i to place i + 1, and its receiver is
        // stop i + 1's.
        EXPECT_EQ(legs[i]["sequence"], i + 1);
        EXPECT_EQ(legs[i]["starting_address"], kPlaces[i].address);
        EXPECT_EQ(legs[i]["destination_address"], kPlaces[i + 1].address);
        EXPECT_EQ(legs[i]["receiver_name"], "收货人" + std::to_string(i + 1));
        // The server's distance must equal the estimate screen's text for the same leg, read as a
        // number.
        EXPECT_DOUBLE_EQ(legs[i]["distance"].get<double>(), std::stod(screen->allDistanceArray[i]));
      }
      std::string request;
      for (const auto& line : sent)
        if (line.find("/owner/batch-order-created ") != std::string::npos) request = line;
      EXPECT_EQ(request.find("city_name") == std::string::npos, !c.cityNow) << request;
      EXPECT_EQ((*stored)["starting_address"], kPlaces[0].address);
      EXPECT_EQ((*stored)["destination_address"], kPlaces[c.stops - 1].address);
      // Compared at float precision, so a total written with fewer digits still matches.
      EXPECT_FLOAT_EQ((*stored)["total_cost"].get<double>(), foundation::numberOf(form->order->total_cost));
      // The local row: the reply's addresses, the last stop's phone, the order id, state 0.
      auto row = orderRow(id);
      ASSERT_TRUE(row);
      EXPECT_EQ(row->at("startAddress"), kPlaces[0].address);
      EXPECT_EQ(row->at("destination_address"), kPlaces[c.stops - 1].address);
      // The last stop's phone; with four stops this is the quoted one, which checks that the row
      // keeps quotes whole.
      EXPECT_EQ(row->at("walker_phone"), phoneOf(c.stops - 1));
      EXPECT_EQ(row->at("status"), "0");
      // Owner 58 is the signed-in account, the one whose token the expired case changes.
      EXPECT_EQ(row->at("owner_id"), "58");
      EXPECT_FALSE(row->at("order_created_at").empty());
    }
    // Back to the home map for the next case.
    net::Reachability::shared().setStatus(net::Reachability::Status::reachable);
    prefs.setBoolForKey(true, Keys::kIsLogin);
    prefs.setObjectForKey("深圳市", Keys::kCityNow);
    if (c.token == Token::Expired) {
      server->store().updateOwner(58, [](Value& owner) { owner["token_expiry"] = ""; });
    }
    // Back to the home map with no form, as openForm expects for the next case.
    delegate->mainNavigationController->popToRootViewController(false);
    loop().settle();
    form.reset();
  }
}

// The pick-up point moved in the stop editor: the order starts there, not where the home map had it.
TEST_F(CargoOrderEndToEnd, AMovedPickUpIsWhereTheOrderStarts) {
  openForm(2);
  // Index 0 is the pick-up row; replacing it after openForm stands for moving the pick-up in the
  // stop editor.
  form->allAddressArray[0] = tlvo::order_info::makeStop(
      kPlaces[3].address, {kPlaces[3].latitude, kPlaces[3].longitude}, "寄件人", "13900000000");
  auto screen = estimate();
  ASSERT_NE(screen, nullptr);
  driver.tap("btnOK");
  loop().settle();
  auto stored = server->store().order(foundation::integerOf(form->order->order_id));
  ASSERT_TRUE(stored);
  // Coordinates are compared at float precision, so a value stored with float precision still
  // matches.
  EXPECT_FLOAT_EQ((*stored)["starting_latitude"].get<double>(), static_cast<float>(kPlaces[3].latitude));
  EXPECT_FLOAT_EQ((*stored)["starting_longitude"].get<double>(), static_cast<float>(kPlaces[3].longitude));
  EXPECT_EQ((*stored)["batch_orders"][0]["starting_address"], kPlaces[3].address);
}

}  // namespace
