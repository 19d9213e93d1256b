// The shell on virtual time against the embedded sandbox, as a script drives it: a wait fires
// what falls due in it and lets every request and push settle; login and open reach their
// screens; the drivers' controls act and their pushes reach the screen on show.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/commands.h"
#include "cli/shell.h"
#include "model/order.h"
#include "navigation/tl_navigation_view_controller.h"
#include "platform/foundation/preferences.h"
#include "platform/foundation/settings.h"
#include "platform/push/device_token.h"
#include "platform/push/push_client.h"
#include "platform/ui/render.h"
#include "platform/ui/view.h"
#include "sandbox/server.h"
#include "src/app/app_test_support.h"

namespace {

using Outcome = cli::Shell::Outcome;

class ShellEndToEnd : public testsupport::AppDelegateTest {
 protected:
  void SetUp() override {
    AppDelegateTest::SetUp();
    sandbox::Server::Options options;
    options.autopilot.answer = sandbox::Autopilot::Answer::none;
    server = std::make_unique<sandbox::Server>(options);
    ASSERT_TRUE(server->start());
    auto& settings = foundation::Settings::shared();
    settings.set("app_server.host", "127.0.0.1");
    settings.set("app_server.port", server->port());
    settings.set(push::kGatewayUrlSetting, server->baseUrl());
    settings.set(push::kPollSecondsSetting, 5);
    settings.set(services::kInstallationUrlSetting, server->baseUrl() + "push/installations");

    auto& app = ui::Application::shared();
    app.setRemoteNotificationDeviceToken(push::DeviceToken::bytes());
    ASSERT_TRUE(app.launch());
    pushClient = std::make_unique<push::PushClient>(push::DeviceToken::text());
    ASSERT_TRUE(pushClient->start());

    shell = std::make_unique<cli::Shell>(out);
    shell->setVirtualTime(true);
    cli::addAppCommands(*shell);
    cli::addSandboxCommands(*shell, *server);
    loop().setOutsideWorkCheck(
        [this, token = push::DeviceToken::text()] { return server->pushGateway().deliveryPending(token); });
    shell->settle();  // the launch's guest start
  }
  void TearDown() override {
    loop().setOutsideWorkCheck(nullptr);
    server->stop();  // ends the device's waiting poll
    pushClient->stop();
    auto& settings = foundation::Settings::shared();
    for (const char* key : {"app_server.host", "app_server.port", push::kGatewayUrlSetting,
                            push::kPollSecondsSetting, services::kInstallationUrlSetting})
      settings.remove(key);
    AppDelegateTest::TearDown();
  }

  // Runs the lines; each must go on.
  void run(const std::vector<std::string>& lines) {
    for (const auto& line : lines)
      ASSERT_EQ(shell->execute(line), Outcome::Continue) << line << "\n" << out.str();
  }
  static bool shows(const std::string& text) { return ui::renderWindow().find(text) != std::string::npos; }
  // What the shell printed since the last call.
  std::string said() {
    std::string text = out.str().substr(read);
    read = out.str().size();
    return text;
  }

  std::unique_ptr<sandbox::Server> server;
  std::unique_ptr<push::PushClient> pushClient;
  std::ostringstream out;
  size_t read = 0;
  std::unique_ptr<cli::Shell> shell;
};

TEST_F(ShellEndToEnd, AWaitFiresWhatFallsDueWithinItAndNothingAfter) {
  std::vector<int> fired;
  auto early = loop().after(1799, [&] { fired.push_back(1799); });
  auto late = loop().after(1801, [&] { fired.push_back(1801); });
  const double start = loop().now();
  run({"wait 1800"});
  EXPECT_EQ(fired, std::vector<int>{1799});
  EXPECT_DOUBLE_EQ(loop().now() - start, 1800);
  run({"wait 1"});
  EXPECT_EQ(fired, (std::vector<int>{1799, 1801}));
  EXPECT_EQ(shell->execute("wait soon"), Outcome::Failed);
}

TEST_F(ShellEndToEnd, ADriverAcceptingAfterTwentySecondsShowsAfterTwentyOneAndNotAfterNineteen) {
  run({"login 13800000000 123456"});
  EXPECT_TRUE(shows("Screen OrderMapStoryboard/orderMapVC")) << ui::renderWindow();
  EXPECT_EQ(foundation::Preferences::standard().integerForKey("userid"), 57);
  ASSERT_TRUE(server->pushGateway().deviceTokens(57).count(push::DeviceToken::text()));

  run({"open Main_iPhone broadcastVC 104"});
  EXPECT_TRUE(shows("Screen Main_iPhone/broadcastVC")) << ui::renderWindow();
  EXPECT_TRUE(shows("已通知附近司机0位，请等待回复"));
  ASSERT_TRUE(delegate->order);
  EXPECT_EQ(foundation::integerOf(delegate->order->id), 104);

  run({"drivers accept 20", "wait 19"});
  EXPECT_EQ(server->store().order(104)->value("status", 0), 1);
  EXPECT_TRUE(shows("Screen Main_iPhone/broadcastVC")) << ui::renderWindow();
  run({"wait 2"});
  EXPECT_EQ(server->store().order(104)->value("status", 0), 2);
  EXPECT_EQ(pushClient->receivedCount(), 1u);
  // The acceptance moves the waiting screen on to the order's progress screen.
  EXPECT_TRUE(shows("Screen Main_iPhone/orderProgressVC")) << ui::renderWindow();

  // The driver's own steps go out as pushes too, each shown as the command ends.
  said();
  run({"driver start 104"});
  EXPECT_NE(said().find("order 104: state 3"), std::string::npos);
  EXPECT_TRUE(shows("#imgOrderProgress2 image=check_box")) << ui::renderWindow();
  run({"driver move 104 22.55 114.12"});
  EXPECT_TRUE(shows("Pin image=map_driver_icon")) << ui::renderWindow();
  run({"push 104 1007 \"车坏了\""});
  EXPECT_TRUE(shows("理由：车坏了")) << ui::renderWindow();
  EXPECT_EQ(server->store().order(104)->value("status", 0), 3) << "a given push changes nothing";
}

struct BadLine {
  const char* line;
  const char* says;
};

TEST_F(ShellEndToEnd, BadUsesAndRefusalsFailWithAReason) {
  run({"login 13800000000 123456"});
  const std::vector<BadLine> cases = {
      {"open", "usage: open"},
      {"open A B C D", "usage: open"},
      {"open NoStoryboard noScreen", "no screen"},
      {"open NoSuchViewController", "no screen class \"NoSuchViewController\""},
      {"open NoSuchViewController 104 present", "no screen class"},
      {"open Main_iPhone orderProgressVC 999", "order 999"},
      {"drivers maybe", "usage: drivers"},
      {"drivers accept soon", "usage: drivers"},
      {"driver fly 104", "usage: driver"},
      {"driver move 104 22.5", "usage: driver"},
      {"driver start 104", "start: the order is not in state 2"},
      {"driver accept 999", "accept: unknown order"},
      {"push 104", "usage: push"},
      {"login 13800000000", "usage: login"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    said();
    EXPECT_EQ(shell->execute(c.line), Outcome::Failed);
    EXPECT_NE(said().find(c.says), std::string::npos) << out.str();
  }
  EXPECT_TRUE(shows("Screen OrderMapStoryboard/orderMapVC")) << "nothing opened";
}

TEST_F(ShellEndToEnd, ALoginTheServerRefusesOrOfflineShowsItsAlertAndStays) {
  run({"login 13800000000 wrong"});
  EXPECT_TRUE(shows("密码错误，请重新输入")) << ui::renderWindow();
  EXPECT_FALSE(foundation::Preferences::standard().boolForKey("islogin"));
  EXPECT_EQ(delegate->loadingView(), nullptr);
  run({"alert 0"});
  net::Reachability::shared().setStatus(net::Reachability::Status::notReachable);
  run({"login 13800000000 123456"});
  EXPECT_TRUE(shows("网络繁忙，请稍后再试.")) << ui::renderWindow();
  EXPECT_FALSE(foundation::Preferences::standard().boolForKey("islogin"));
  net::Reachability::shared().setStatus(net::Reachability::Status::reachable);
  run({"alert 0", "login \"\" 123456"});
  EXPECT_TRUE(shows("请输入电话号码")) << ui::renderWindow();
}

// What a command starts has ended on the window printed after it: the car-type slider snaps to the
// type a person taps (its type changes as the snap ends) and the side menu slides open, each before
// the next line runs.
TEST_F(ShellEndToEnd, WhatACommandStartsHasEndedOnTheWindowItPrints) {
  if (shows("我知道了")) run({"alert 我知道了"});
  ASSERT_TRUE(shows("car=中面包车")) << ui::renderWindow();
  const struct {
    const char* line;
    const char* shows;
  } cases[] = {{"tap 小货车", "car=小货车 menu=closed"},
               {"tap 出租车", "car=出租车 menu=closed"},
               {"tap btnMenu", "car=出租车 menu=open"},
               {"back", "car=出租车 menu=closed"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    said();
    run({c.line});
    EXPECT_TRUE(shows(c.shows)) << ui::renderWindow();
    EXPECT_NE(said().find(c.shows), std::string::npos) << "the window the command printed";
    EXPECT_EQ(ui::View::animationsEndTime() > loop().now(), false) << "an animation still under way";
  }
}

// `wallet` alone says the answer the person gives in the payment apps from now on.
TEST_F(ShellEndToEnd, WalletAloneSaysTheAnswerSet) {
  for (const char* answer : {"cancel", "processing", "success"}) {
    SCOPED_TRACE(answer);
    run({std::string("wallet ") + answer});
    said();
    run({"wallet"});
    EXPECT_EQ(said(), std::string("wallet: answers ") + answer + "\n");
  }
}

// `login` is refused while an alert covers the screen, as a tap under it is: it names the alert and its
// buttons, and signs nobody in.
TEST_F(ShellEndToEnd, LoginIsRefusedUnderAnAlertNamingItAndItsButtons) {
  if (shows("我知道了")) run({"alert 我知道了"});
  run({"login 13900000000 65432"});
  ASSERT_TRUE(shows("密码错误，请重新输入")) << ui::renderWindow();
  said();
  EXPECT_EQ(shell->execute("login 13900000000 654321"), Outcome::Failed);
  const std::string text = said();
  EXPECT_NE(
      text.find(
          "error: login: the screen is covered by Alert \"密码错误，请重新输入\" with the buttons \"OK\""),
      std::string::npos)
      << text;
  EXPECT_FALSE(foundation::Preferences::standard().boolForKey("islogin"));
  EXPECT_TRUE(shows("密码错误，请重新输入")) << "the alert stays";

  run({"alert 0", "login 13900000000 654321"});
  EXPECT_TRUE(foundation::Preferences::standard().boolForKey("islogin"));
  EXPECT_TRUE(shows("Screen OrderMapStoryboard/orderMapVC")) << ui::renderWindow();
}

TEST_F(ShellEndToEnd, OpenPushesOrPresentsByPairOrClassAndStatsReportTheLoop) {
  run({"login 13800000000 123456", "open Main_iPhone receiptVC 101 present"});
  EXPECT_TRUE(shows("Screen Main_iPhone/receiptVC")) << ui::renderWindow();
  EXPECT_TRUE(shows("12.4公里"));  // order 101's bill
  auto visible = driver.visibleScreen();
  ASSERT_TRUE(visible);
  EXPECT_TRUE(visible->presentingViewController()) << "presented, not pushed";

  // A screen made by class name, pushed with the order handed to the app.
  visible->dismissViewController(false);
  run({"open TLOrderManagerViewController 102"});
  EXPECT_TRUE(shows("Screen TLOrderManagerViewController \"订单管理\"")) << ui::renderWindow();
  EXPECT_EQ(delegate->mainNavigationController->viewControllers().size(), 2u);
  EXPECT_EQ(foundation::integerOf(delegate->order->id), 102);

  said();
  run({"stats"});
  std::string stats = said();
  EXPECT_NE(stats.find("run loop: "), std::string::npos) << stats;
  EXPECT_NE(stats.find(" tasks, "), std::string::npos) << stats;
  EXPECT_NE(stats.find("task times: under 0.1 ms "), std::string::npos) << stats;
  EXPECT_NE(stats.find("peak memory: "), std::string::npos) << stats;
}

}  // namespace

namespace {

// The terminal's print between commands over the registration screen's SMS count-down: each second
// of the ten prints the count-down's line as it was and as it is, under the lines that locate it,
// nothing else of the window; the next command prints the whole window again.
TEST_F(ShellEndToEnd, BetweenCommandsTheTerminalPrintsOnlyTheLinesThatChanged) {
  if (shows("我知道了")) run({"alert 我知道了"});
  run({"tap btnMenu", "row tblSideMenu 0 0", "tap 注册", "type txtPhoneNumber 13912345678",
       "tap 获取验证码"});
  ASSERT_TRUE(shows("\"60秒\"")) << ui::renderWindow();
  said();
  for (int second = 1; second <= 10; ++second) {
    loop().advanceSettled(1);
    shell->printChangedLines();
    const std::string count = std::to_string(60 - second) + "秒\"";
    const std::string was = std::to_string(61 - second) + "秒\"";
    std::istringstream printed(said());
    std::vector<std::string> lines;
    for (std::string line; std::getline(printed, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 6u) << "second " << second << ":\n" << out.str();
    EXPECT_EQ(lines[0], "---- changed");
    EXPECT_EQ(
        std::vector<std::string>(lines.begin() + 1, lines.begin() + 4),
        (std::vector<std::string>{"  Navigation TLNavigationViewController",
                                  "    Screen Main_iPhone/registerVC", "      ScrollView #scrollView"}));
    EXPECT_EQ(lines[4].rfind("- ", 0), 0u);
    EXPECT_NE(lines[4].find(was), std::string::npos) << lines[4];
    EXPECT_EQ(lines[5].rfind("+ ", 0), 0u);
    EXPECT_NE(lines[5].find(count), std::string::npos) << lines[5];
  }
  shell->printChangedLines();  // nothing changed since
  EXPECT_EQ(said(), "");
  run({"screen"});
  const std::string whole = said();
  EXPECT_NE(whole.find("TextField #txtPhoneNumber \"13912345678\""), std::string::npos) << whole;
  EXPECT_NE(whole.find("50秒"), std::string::npos) << whole;
}

// Between commands a change in one row of a list comes under that row's `Cell [s,r]`: in the order
// manager's running tab, 102's and 103's rows show the same kinds of lines, and only 103 (the second
// row) moves on, paid. The first row is not named.
TEST_F(ShellEndToEnd, BetweenCommandsAChangedRowComesUnderItsCell) {
  run({"login 13800000000 123456", "open TLOrderManagerViewController", "tap 运行中", "driver pay 103"});
  ASSERT_TRUE(shows("待支付")) << ui::renderWindow();
  said();
  loop().advanceSettled(10);  // the tab's next refresh
  shell->printChangedLines();
  EXPECT_EQ(said(),
            "---- changed\n"
            "  Navigation TLNavigationViewController\n"
            "    Screen TLOrderManagerViewController \"订单管理\"\n"
            "      Table #tableView\n"
            "        Cell [0,1]\n"
            "-         Label #orderStatusLabel \"待支付\"\n"
            "+         Label #orderStatusLabel \"待评价\"\n"
            "-         Button #btnCancel \"确认支付\"\n"
            "+         Button #btnCancel \"评价\"\n");
}

// Under the toast a tap on the completed tab's cancelled order leaves, a person cannot go back, nor tap
// anything: `back` names the toast that covers the screen, as a tap names it. Once it is gone, back
// leaves the order manager.
TEST_F(ShellEndToEnd, BackUnderAToastNamesTheToast) {
  run({"login 13800000000 123456", "open TLOrderManagerViewController", "tap 已完成", "row tableView 0 0"});
  ASSERT_TRUE(shows("Toast \"取消的订单不能查看订单详情哦。\" (blocks taps")) << ui::renderWindow();
  const BadLine cases[] = {
      {"back", "error: back: the screen is covered by Toast \"取消的订单不能查看订单详情哦。\"\n"},
      {"tap 发送中", " is covered by Toast \"取消的订单不能查看订单详情哦。\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    said();
    EXPECT_EQ(shell->execute(c.line), Outcome::Failed);
    const std::string text = said();
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
  }
  EXPECT_TRUE(shows("Screen TLOrderManagerViewController")) << ui::renderWindow();
  run({"wait 2", "back"});
  EXPECT_TRUE(shows("Screen OrderMapStoryboard/orderMapVC")) << ui::renderWindow();
}

// A command prints the whole window it leaves even when the terminal's print between commands falls
// due while the command's work settles: opening the side menu prints the window with the menu, not
// the menu's lines as a change.
TEST_F(ShellEndToEnd, ACommandPrintsTheWholeWindowThoughTheBetweenCommandsPrintFallsDueWithinIt) {
  if (shows("我知道了")) run({"alert 我知道了"});
  run({"screen"});
  said();
  loop().post([this] { shell->printChangedLines(); });
  run({"tap btnMenu"});
  ASSERT_TRUE(shows("menu=open")) << ui::renderWindow();
  EXPECT_EQ(said(), "----\n" + ui::renderWindow());
}

// Another screen coming on show between commands prints the new window once, not the two windows as
// lines gone and lines new: the waiting screen moves on to the progress screen when a driver takes
// the order.
TEST_F(ShellEndToEnd, BetweenCommandsANewScreenPrintsTheWholeWindowOnce) {
  run({"login 13800000000 123456", "open Main_iPhone broadcastVC 104", "drivers accept 5"});
  said();
  loop().advanceSettled(6);
  ASSERT_TRUE(shows("Screen Main_iPhone/orderProgressVC")) << ui::renderWindow();
  shell->printChangedLines();
  EXPECT_EQ(said(), "----\n" + ui::renderWindow());
  shell->printChangedLines();  // nothing changed since
  EXPECT_EQ(said(), "");
}

}  // namespace

TEST_F(ShellEndToEnd, WhatTheShellSaysOfATextNeverActsOnTheTerminal) {
  struct Case {
    std::string line;
    Outcome outcome;
    std::string says;
  };
  // A text that clears the screen, retitles it and rings, in an error, an expectation and the echo
  // of a script's line.
  const std::string hostile = "\x1b[2J\x1b]0;owned\x07";
  const std::string escaped = "\\x1b[2J\\x1b]0;owned\\x07";
  const std::vector<Case> cases = {
      {"tap " + hostile, Outcome::Failed, escaped},
      {"expect " + hostile, Outcome::Failed, "expect failed: \"" + escaped + "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    said();
    EXPECT_EQ(shell->execute(c.line), c.outcome);
    const std::string text = said();
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
    EXPECT_EQ(text.find_first_of("\x1b\x07"), std::string::npos) << text;
  }
  said();
  std::istringstream script("# " + hostile + "\nquit\n");
  shell->runScript(script);
  const std::string text = said();
  EXPECT_NE(text.find("> # " + escaped + "\n"), std::string::npos) << text;
  EXPECT_EQ(text.find_first_of("\x1b\x07"), std::string::npos) << text;
}
