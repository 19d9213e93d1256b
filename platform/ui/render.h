#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ui {

class View;
class ViewController;
class Window;

// A text picture of what a person sees, one line per item, indented two spaces per level,
// back to front (later lines are in front):
//   Navigation TLNavigationViewController
//     NavBar
//       Button #navBack "< 首页"
//       Label #navTitle "订单"
//     Screen Main_iPhone/orderProgressVC "订单"
//       Label #lblDriverName "张三"
//       Button #btnCancel "取消订单" image=btn_bg (disabled)
//       Button #btnClose "关闭" (hidden)
//       TextField #txtPhone placeholder="请输入手机号"
//       MapView #mapView centre=22.543100,114.057900 span=0.005000,0.006667
//         Pin image=map_driver_icon 22.544000,114.058000 "张三"
//         Polyline points=12
//       Table #tableView
//         Section 0 "今天"
//         Cell [0,0] >
//           Label "北京"
//   HUD "加载中..."
//   Toast "网络不给力" (blocks taps 2 s)
//   Alert tag=4003 "" "登陆失效，请重新登陆"
//     Button "OK"
// Hidden and transparent views are left out with everything in them, except that a hidden
// control prints its line marked "(hidden)"; plain views and labels without name or text
// print no line of their own (their contents move up a level). Secure text fields show
// "•••" whatever they hold. Nothing depends on addresses or the clock, so a rendering is the
// same from run to run. Runs the window's pending layout first.
// Texts are shown as they are, byte for byte, with these exceptions, so that no text (typed, or
// sent by a server) acts on the terminal or breaks its view's line: a line break shows as \n, a
// carriage return as \r, a tab as \t, any other control character as \xHH (ESC as \x1b, DEL as
// \x7f), a C1 control as \u0080 to \u009f, a byte that is not UTF-8 as \xHH, and a quote inside
// a quoted text as \".
// A toast about to hide tells how long it still covers the screen and takes its taps (whole
// seconds, rounded up).
std::string renderWindow();
std::string renderWindow(const std::shared_ptr<Window>& window);
std::string renderView(const std::shared_ptr<View>& view);

// A line of text as the rendering writes it: its control characters and the bytes that are not
// UTF-8 escaped as above, everything else byte for byte.
std::string visibleText(const std::string& text);

// Words added to a screen's line after its name and title: the state of the screen a person sees
// at a glance, which only the app knows (the order it shows, what its controls hold). The one who
// renders sets it; by default nothing is added.
using ScreenDetail = std::function<std::string(const ViewController&)>;
void setScreenDetail(ScreenDetail detail);

}  // namespace ui
