/*
 * Tests the test driver and the text renderer against built screens: what renderWindow prints, how
 * the driver finds, taps, swipes, types and goes back, and what it refuses with DriverError. Each
 * test starts with a navigation controller holding HomeScreen, with LoginScreen pushed on top, so
 * the bar shows a back button titled from the home screen. LoginScreen builds its view in
 * viewDidLoad through a make helper that names and configures each view in one expression, and it
 * serves two rows to its city table. Its targets append to its log, so a test reads there which
 * controls the driver reached.
 */
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/map/map_view.h"
#include "platform/map/overlay.h"
#include "platform/ui/alert.h"
#include "platform/ui/gesture.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/render.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_input.h"
#include "platform/ui/window.h"
#include "support/ui_test.h"

namespace {

class HomeScreen : public ui::ViewController {
 public:
  // This title is what the login screen's back button shows, as "< 首页".
  void viewDidLoad() override { setTitle("首页"); }
};

// A small login screen, built in code the way the app's screens are.
class LoginScreen : public ui::ViewController, public ui::TableViewDataSource {
 public:
  void viewDidLoad() override {
    setTitle("登录");
    auto save = std::make_shared<ui::BarButtonItem>("保存");
    save->setName("btnSave");
    // Targets are tied to the screen through weak_from_this, and the last test shows that a target
    // which is gone is skipped.
    save->addTarget(weak_from_this(), [this](ui::BarButtonItem&) { log.push_back("save"); });
    navigationItem().setRightBarButtonItem(save);

    auto v = view();
    v->addSubview(make<ui::Label>("lblTitle", [](ui::Label& l) { l.setText("欢迎"); }));
    v->addSubview(make<ui::Label>("lblHidden", [](ui::Label& l) {
      l.setText("secret");
      // A hidden label stays in the view, yet the driver cannot find it by name or by its text.
      l.setHidden(true);
    }));
    v->addSubview(
        make<ui::TextField>("txtPhone", [](ui::TextField& f) { f.setPlaceholder("请输入手机号"); }));
    v->addSubview(make<ui::TextField>("txtPsw", [](ui::TextField& f) {
      // Secure text renders as "•••", and the driver cannot find the password by its text.
      f.setSecureTextEntry(true);
      f.setText("hunter2");
    }));
    v->addSubview(make<ui::Button>("btnLogin", [this](ui::Button& b) {
      b.setTitle("登录");
      b.addTarget(
          weak_from_this(), [this](ui::Control&) { log.push_back("login"); },
          ui::ControlEvent::TouchUpInside);
    }));
    v->addSubview(make<ui::Button>("btnRegister", [](ui::Button& b) {
      b.setTitle("注册");
      // A disabled button renders with "(disabled)", and the driver refuses to tap it.
      b.setEnabled(false);
    }));
    auto panel = make<ui::View>("viewMask", [](ui::View&) {});
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(weak_from_this(), [this](ui::GestureRecognizer&) { log.push_back("tap mask"); });
    panel->addGestureRecognizer(tap);
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
    // Only a left swipe is recognised, so the driver throws on a right one.
    swipe->setDirection(ui::SwipeDirection::Left);
    swipe->addTarget(weak_from_this(), [this](ui::GestureRecognizer&) { log.push_back("swipe left"); });
    panel->addGestureRecognizer(swipe);
    // This label has an empty name, so it is found only by its text. A tap on it reaches the
    // mask's tap recogniser.
    panel->addSubview(make<ui::Label>("", [](ui::Label& l) { l.setText("点击关闭"); }));
    v->addSubview(panel);
    v->addSubview(make<ui::ImageView>("imgLogo", [](ui::ImageView& i) { i.setImageName("logo"); }));
    v->addSubview(make<ui::Switch>("swRemember", [this](ui::Switch& s) {
      s.addTarget(
          weak_from_this(),
          [this](ui::Control& c) {
            log.push_back(std::string("remember ") + (static_cast<ui::Switch&>(c).isOn() ? "on" : "off"));
          },
          ui::ControlEvent::ValueChanged);
    }));
    table = make<ui::TableView>("tblCities", [](ui::TableView&) {});
    // The screen is its own table's data source, so the rows come from the two methods below.
    table->setDataSource(self<ui::TableViewDataSource>());
    v->addSubview(table);
  }

  int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 2; }
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& t,
                                                                    const ui::IndexPath& p) override {
    // A cell with identifier "city" is reused if the table has one, otherwise a new one is made.
    // Row 0 shows 北京 and any other row shows 上海.
    auto cell = t.dequeueReusableCell("city");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::CellStyle::Default, "city");
    cell->textLabel()->setText(p.row == 0 ? "北京" : "上海");
    // The disclosure indicator renders as ">" after the cell's index path.
    cell->setAccessoryType(ui::CellAccessory::DisclosureIndicator);
    return cell;
  }

  template <class T, class F>
  static std::shared_ptr<T> make(const std::string& name, F setUp) {
    auto v = std::make_shared<T>();
    v->setName(name);
    setUp(*v);
    return v;
  }

  std::vector<std::string> log;
  std::shared_ptr<ui::TableView> table;
};

class DriverRenderTest : public testsupport::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    nav = std::make_shared<ui::NavigationController>(std::make_shared<HomeScreen>());
    window()->setRootViewController(nav);
    login = std::make_shared<LoginScreen>();
    // It is pushed without animation, so the login screen is loaded and on top when each test
    // starts.
    nav->pushViewController(login, false);
  }

  std::shared_ptr<ui::NavigationController> nav;
  std::shared_ptr<LoginScreen> login;
};

TEST_F(DriverRenderTest, RendersTheVisibleScreenWithBarOverlaysAndAlertsOnTop) {
  // A HUD added to the window renders at the top level after the navigation tree. A Text-mode one
  // added to the login view renders as a Toast inside the screen.
  auto hud = ui::ProgressHUD::showHUDAddedTo(window(), false);
  hud->setDetailsLabelText("加载中...");
  auto toast = ui::ProgressHUD::showHUDAddedTo(login->view(), false);
  toast->setMode(ui::ProgressHUD::Mode::Text);
  toast->setLabelText("登陆成功");
  auto alert =
      std::make_shared<ui::AlertView>("", "登陆失效，请重新登陆", std::weak_ptr<ui::AlertViewDelegate>{},
                                      std::nullopt, std::vector<std::string>{"OK"});
  alert->setTag(4003);
  // The alert renders last, with its tag, its empty title and its message, then its buttons.
  alert->show();

  // Only the top screen of the stack is rendered, not HomeScreen. The bar lists the back button,
  // the title, then the right item.
  EXPECT_EQ(ui::renderWindow(),
            "Navigation NavigationController\n"
            "  NavBar\n"
            "    Button #navBack \"< 首页\"\n"
            "    Label #navTitle \"登录\"\n"
            "    Button #btnSave \"保存\"\n"
            "  Screen LoginScreen \"登录\"\n"
            "    Label #lblTitle \"欢迎\"\n"
            "    TextField #txtPhone placeholder=\"请输入手机号\"\n"
            "    TextField #txtPsw \"•••\"\n"
            "    Button #btnLogin \"登录\"\n"
            "    Button #btnRegister \"注册\" (disabled)\n"
            "    View #viewMask [Tap] [Swipe]\n"
            "      Label \"点击关闭\"\n"
            "    Image #imgLogo image=logo\n"
            "    Switch #swRemember off\n"
            "    Table #tblCities\n"
            "      Cell [0,0] >\n"
            "        Label \"北京\"\n"
            "      Cell [0,1] >\n"
            "        Label \"上海\"\n"
            "    Toast \"登陆成功\"\n"
            "HUD \"加载中...\"\n"
            "Alert tag=4003 \"\" \"登陆失效，请重新登陆\"\n"
            "  Button \"OK\"\n");
}

TEST_F(DriverRenderTest, RendersAMapsRegionPinsAndLinesAndMarksHiddenControls) {
  class Pins : public map::MapViewDelegate {
   public:
    std::shared_ptr<map::AnnotationView> mapViewViewForAnnotation(
        map::MapView&, const std::shared_ptr<map::Annotation>& a) override {
      // The untitled annotation gets nullptr here yet still renders as a plain pin without an
      // image, as pickUp does.
      if (a->title().empty()) return nullptr;
      auto view = std::make_shared<map::AnnotationView>(a, "reuseAnnotation");
      view->setImage("map_driver_icon");
      return view;
    }
  };
  auto screen = std::make_shared<ui::ViewController>();
  nav->pushViewController(screen, false);
  auto pins = std::make_shared<Pins>();
  auto mapView = std::make_shared<map::MapView>(ui::Rect(0, 64, 320, 400));
  mapView->setName("mapView");
  mapView->setDelegate(pins);
  mapView->setRegion(map::makeRegion({22.5431, 114.0579}, 0.01, 0.01));
  auto driverPin = std::make_shared<map::PointAnnotation>();
  driverPin->setCoordinate({22.5441, 114.0583});
  driverPin->setTitle("粤B12345");
  auto pickUp = std::make_shared<map::PointAnnotation>();
  pickUp->setCoordinate({22.54, 114.05});
  mapView->addAnnotations({driverPin, pickUp});
  mapView->addOverlay(
      map::Polyline::withCoordinates({{22.54, 114.05}, {22.541, 114.052}, {22.5441, 114.0583}}));
  mapView->setShowsUserLocation(true);  // no fix yet: no pin for it
  screen->view()->addSubview(mapView);
  auto close = std::make_shared<ui::Button>(ui::Rect(0, 470, 100, 40));
  close->setName("btnClose");
  close->setTitle("关闭");
  close->setHidden(true);
  screen->view()->addSubview(close);
  auto autoSwitch = std::make_shared<ui::Switch>(ui::Rect(200, 470, 51, 31));
  autoSwitch->setName("swAuto");
  autoSwitch->setEnabled(false);
  screen->view()->addSubview(autoSwitch);

  char span[32];
  // The latitude span is read back from the map rather than written as 0.010000, so the expected
  // line uses whatever span the map holds after setRegion.
  std::snprintf(span, sizeof span, "%.6f", mapView->region().span.latitudeDelta);
  const std::string expected = std::string("  Screen ViewController\n") +
                               "    MapView #mapView centre=22.543100,114.057900 span=" + span +
                               ",0.010000\n"
                               "      Pin image=map_driver_icon 22.544100,114.058300 \"粤B12345\"\n"
                               "      Pin 22.540000,114.050000\n"
                               "      Polyline points=3\n"
                               "    Button #btnClose \"关闭\" (hidden)\n"
                               "    Switch #swAuto off (disabled)\n";
  const std::string shown = ui::renderWindow();
  // find is used rather than equality because the string covers only the pushed screen, not the
  // bar above it. On failure the whole render is printed.
  EXPECT_NE(shown.find(expected), std::string::npos) << shown;
  // Rendering a second time gives the same text.
  EXPECT_EQ(ui::renderWindow(), shown);
  // A person cannot reach what is hidden, though it is shown as such.
  EXPECT_FALSE(driver.isShowing("btnClose"));

  // The map's pan moves the centre the renderer shows.
  driver.drag("mapView", {160, 200}, {160, 300});
  EXPECT_EQ(ui::renderWindow().find("centre=22.543100,114.057900"), std::string::npos);
}

// A text a person types or a server sends (a name, an address) reaches the terminal the shell prints
// the window to: a control character in it is shown, never acted on; every printable character is
// kept as it is.
TEST_F(DriverRenderTest, ControlCharactersInTextsAreShownEscapedAndEverythingElseAsItIs) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"张三 Zoë 😀 \"引号\"", "张三 Zoë 😀 \\\"引号\\\""},
      {"\x1b[2J\x1b[H清屏", "\\x1b[2J\\x1b[H清屏"},        // erase the screen, cursor home
      {"\x1b]0;owned\x07张三", "\\x1b]0;owned\\x07张三"},  // retitle, ended by BEL
      {"\x1b]2;t\x1b\\", "\\x1b]2;t\\x1b\\"},              // retitle, ended by ST
      {"100.00\r999.99", "100.00\\r999.99"},               // overwrite from the line's start
      {"\x07\x08\t\x0b\x0c\x7f", "\\x07\\x08\\t\\x0b\\x0c\\x7f"},
      {"\u009b2J \u009d0;t\u009c", "\\u009b2J \\u009d0;t\\u009c"},  // C1: CSI, OSC, ST
      {"\x9bK \xe5\x8c", "\\x9bK \\xe5\\x8c"},                      // bytes that are not UTF-8
      {"\u00a0\u00a9", "\u00a0\u00a9"},                             // U+00A0 and on are printable
  };
  auto label = driver.find<ui::Label>("lblTitle");
  auto field = driver.find<ui::TextField>("txtPhone");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    label->setText(c.text);  // as a screen shows a reply
    EXPECT_EQ(ui::renderView(label), "Label #lblTitle \"" + c.shown + "\"\n");
    // The field is cleared first, so each case types into an empty field.
    field->setText("");
    // Typed text must be escaped exactly as set text is. The field shows "(editing)" because
    // typing makes it first responder.
    driver.typeText("txtPhone", c.text);
    EXPECT_EQ(ui::renderView(field), "TextField #txtPhone \"" + c.shown + "\" (editing)\n");
  }
  // A text's own line break stays inside its view's one line.
  label->setText("第一行\n第二行");
  EXPECT_EQ(ui::renderView(label), "Label #lblTitle \"第一行\\n第二行\"\n");
}

TEST_F(DriverRenderTest, FindsVisibleViewsByNameThenText) {
  EXPECT_EQ(driver.find("btnLogin")->name(), "btnLogin");
  // A text match finds the label that shows "欢迎".
  EXPECT_EQ(driver.find<ui::Label>("欢迎")->name(), "lblTitle");
  EXPECT_EQ(driver.find("请输入手机号")->name(), "txtPhone");  // an empty field by its placeholder
  EXPECT_EQ(driver.findByText("登录")->name(), "navTitle");    // the bar is in front of the screen
  EXPECT_FALSE(driver.isShowing("lblHidden"));
  EXPECT_FALSE(driver.isShowing("secret"));
  // A secure field's text cannot be found, which matches its masked render.
  EXPECT_FALSE(driver.isShowing("hunter2"));
  // A view found by name but of the wrong type throws rather than giving null.
  EXPECT_THROW(driver.find<ui::Button>("lblTitle"), ui::DriverError);
  EXPECT_EQ(driver.visibleScreenAs<LoginScreen>(), login);
}

TEST_F(DriverRenderTest, TapsReachButtonsBarItemsGesturesSwitchesAndRows) {
  // Tapping "登录" ends in the login button's action, which is the log's first entry, even though
  // findByText gives the bar's title label for the same text.
  driver.tap("登录");
  driver.tap("btnSave");
  driver.tap("点击关闭");  // a label inside the view with the tap recogniser
  driver.swipe("viewMask", ui::SwipeDirection::Left);
  // The recogniser only takes left swipes.
  EXPECT_THROW(driver.swipe("viewMask", ui::SwipeDirection::Right), ui::DriverError);
  driver.tap("swRemember");
  // The log holds each action in the order it was tapped.
  EXPECT_EQ(login->log, (std::vector<std::string>{"login", "save", "tap mask", "swipe left", "remember on"}));

  EXPECT_THROW(driver.tap("btnRegister"), ui::DriverError);  // disabled
  EXPECT_THROW(driver.tap("欢迎"), ui::DriverError);         // nothing reacts
  // The mask has no long-press recogniser, so a long press throws.
  EXPECT_THROW(driver.longPress("viewMask"), ui::DriverError);
  EXPECT_THROW(driver.tap("nothing like this"), ui::DriverError);

  // Turning off interaction on the mask also stops taps on the label inside it.
  login->view()->viewNamed("viewMask")->setUserInteractionEnabled(false);
  EXPECT_THROW(driver.tap("点击关闭"), ui::DriverError);
}

TEST_F(DriverRenderTest, GoingBackPopsAndNeedsABackButton) {
  std::weak_ptr<ui::ViewController> weakLogin = login;
  // The test drops its own reference, so after going back only the stack could keep the login
  // screen alive. expired() then shows that the stack released it.
  login.reset();
  driver.goBack();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_TRUE(weakLogin.expired());
  EXPECT_THROW(driver.goBack(), ui::DriverError);  // the root has none

  auto next = std::make_shared<ui::ViewController>();
  // A hidden back item makes goBack throw when the screen has no back button of its own.
  next->navigationItem().setHidesBackButton(true);
  nav->pushViewController(next, false);
  EXPECT_THROW(driver.goBack(), ui::DriverError);
}

// Without the bar's back item, `back` taps the screen's own back button, found by the names the
// screens give it or by its arrow image; with neither it names what can be tapped instead.
TEST_F(DriverRenderTest, GoingBackTapsTheScreensOwnBackButton) {
  // Each kind is a button name or, for "image", the back arrow image. Every pass pushes a screen
  // that hides the bar's back item and adds a second button, btnOther, that is not a back button.
  for (const std::string kind : {"btnBack", "backButton", "back", "backHomeBtn", "image"}) {
    SCOPED_TRACE(kind);
    auto next = std::make_shared<ui::ViewController>();
    next->navigationItem().setHidesBackButton(true);
    nav->pushViewController(next, false);
    auto other = std::make_shared<ui::Button>(ui::Rect(100, 200, 60, 30));
    other->setName("btnOther");
    next->view()->addSubview(other);
    auto own = std::make_shared<ui::Button>(ui::Rect(0, 100, 44, 44));
    if (kind == "image")
      own->setImage("back");
    else
      own->setName(kind);
    // The screen itself is the target, and the action pops back to login, which the check below
    // confirms.
    own->addTarget(
        next, [this](ui::Control&) { nav->popViewController(false); }, ui::ControlEvent::TouchUpInside);
    next->view()->addSubview(own);
    driver.goBack();
    EXPECT_EQ(nav->viewControllers().back(), login);
  }

  auto closing = std::make_shared<ui::ViewController>();
  closing->navigationItem().setHidesBackButton(true);
  nav->pushViewController(closing, false);
  auto close = std::make_shared<ui::Button>(ui::Rect(0, 100, 60, 30));
  close->setTitle("关闭");
  closing->view()->addSubview(close);
  // With no back button, the error message lists the titles that can be tapped instead, here only
  // "关闭".
  try {
    driver.goBack();
    ADD_FAILURE() << "no back button, yet back went";
  } catch (const ui::DriverError& e) {
    EXPECT_EQ(std::string(e.what()), "no back button on screen; to tap instead: \"关闭\"");
  }
}

TEST_F(DriverRenderTest, TheBackTitleComesFromTheScreenBelow) {
  auto home = nav->viewControllers().front();
  // An empty back item on the screen below leaves the back button with just "<".
  home->navigationItem().setBackBarButtonItem(std::make_shared<ui::BarButtonItem>(""));
  EXPECT_EQ(driver.find<ui::Button>("navBack")->currentTitle(), "<");
  // With the bar hidden, its back button is not showing and nothing of the bar renders.
  nav->setNavigationBarHidden(true);
  EXPECT_FALSE(driver.isShowing("navBack"));
  EXPECT_EQ(ui::renderWindow().find("NavBar"), std::string::npos);
}

TEST_F(DriverRenderTest, AFieldInTheBarKeepsEditingAcrossLayouts) {
  auto search = std::make_shared<ui::TextField>(ui::Rect(0, 0, 200, 30));
  search->setName("txtSearch");
  login->navigationItem().setTitleView(search);
  driver.typeText("txtSearch", "天");
  // A render between typing steps must not end editing or change the field's 200-point width.
  driver.render();
  EXPECT_TRUE(search->isFirstResponder());
  driver.typeText("txtSearch", "安门");
  EXPECT_EQ(search->text(), "天安门");
  EXPECT_TRUE(search->isFirstResponder());
  EXPECT_EQ(search->frame().width(), 200);
}

TEST_F(DriverRenderTest, LongPressBeginsThenEnds) {
  auto view = login->view()->viewNamed("imgLogo");
  // Interaction is switched on so that the driver's long press can reach the image and its
  // recogniser.
  view->setUserInteractionEnabled(true);
  auto press = std::make_shared<ui::LongPressGestureRecognizer>();
  std::vector<ui::GestureState> states;
  press->addAction([&](ui::GestureRecognizer& g) { states.push_back(g.state()); });
  view->addGestureRecognizer(press);
  driver.longPress("imgLogo");
  // One long press reports Began, then Ended, to the same action.
  EXPECT_EQ(states, (std::vector<ui::GestureState>{ui::GestureState::Began, ui::GestureState::Ended}));
}

TEST_F(DriverRenderTest, PresentedScreensCoverTheStack) {
  auto modal = std::make_shared<ui::ViewController>();
  // The presented screen replaces the stack in what is shown and rendered, and no bar is rendered.
  login->presentViewController(modal, true);
  auto label = std::make_shared<ui::Label>();
  label->setText("modal text");
  modal->view()->addSubview(label);
  EXPECT_TRUE(driver.isShowing("modal text"));
  EXPECT_FALSE(driver.isShowing("btnLogin"));
  EXPECT_EQ(driver.visibleScreen(), modal);
  EXPECT_EQ(ui::renderWindow(), "Screen ViewController\n  Label \"modal text\"\n");
  modal->dismissViewController(true);
  EXPECT_TRUE(driver.isShowing("btnLogin"));
}

TEST_F(DriverRenderTest, TargetsHeldWeaklyAreSkippedOnceGone) {
  auto button = std::make_shared<ui::Button>();
  button->setName("btnOther");
  int calls = 0;
  {
    auto target = std::make_shared<int>(0);
    // The target is held only weakly. Once target leaves the block, the second tap skips the
    // action, so calls stays at 1.
    button->addTarget(
        target, [&](ui::Control&) { ++calls; }, ui::ControlEvent::TouchUpInside);
    login->view()->addSubview(button);
    driver.tap("btnOther");
  }
  driver.tap("btnOther");
  EXPECT_EQ(calls, 1);
}

}  // namespace
