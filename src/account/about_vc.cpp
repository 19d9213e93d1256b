/*
 * Builds the about screen and the user agreement screen in code, with fixed-frame labels and
 * buttons. The hotline and web site are read from AccountSettings each time they are shown or
 * used. On the about screen, each value's label is covered by an untitled button with the same
 * frame, so a tap on the number calls it and a tap on the address opens it. Both screens leave
 * through account_ui, and the about screen first checks whether it was presented.
 */
#include "account/about_vc.h"

#include "account/account_settings.h"
#include "account/account_ui.h"
#include "account/user_agreement.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/text_input.h"
#include "platform/ui/views.h"
#include "util/screen_layout.h"

namespace tlvo {

using layout::addButton;
using layout::addLabel;

// ---- AboutVC_N ----

void AboutVC_N::viewDidLoad() {
  auto me = shared_from_this();
  auto& root = *view();
  account_ui::addBackButton(root, me, [this] { back(); });
  addLabel(root, "", {80, 25, 160, 30}, "关于我们");
  addLabel(root, "", {30, 200, 100, 30}, "客服热线");
  // The button below copies this label's frame, so the label must be added and assigned first.
  lblPhone = addLabel(root, "lblPhone", {130, 200, 160, 30}, AccountSettings::hotline());
  addButton(root, "btnCallPhone", lblPhone->frame(), "", me, [this] { callPhone(); });
  addLabel(root, "", {30, 240, 100, 30}, "官方网站");
  lblWebsite = addLabel(root, "lblWebsite", {130, 240, 160, 30}, AccountSettings::website());
  addButton(root, "btnWebsite", lblWebsite->frame(), "", me, [this] { officialWebsite(); });
}

void AboutVC_N::callPhone() {
  auto call = std::make_shared<ui::WebView>(ui::Rect());
  view()->addSubview(call);
  call->loadRequest("tel:" + AccountSettings::hotline());
}

void AboutVC_N::officialWebsite() {
  ui::Application::shared().openURL(AccountSettings::website());
}

void AboutVC_N::back() {
  // A presenting controller means the screen was presented; otherwise it is on the main stack and
  // is popped.
  if (presentingViewController()) {
    dismissViewController(true);
    return;
  }
  account_ui::popMainStack();
}

// ---- UserProtocolVC ----

void UserProtocolVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  auto& root = *view();
  auto title = account_ui::tableText("UserProtocol");
  navigationItem().setTitle(title);
  setNavBarTitle(title);
  account_ui::addBackButton(root, shared_from_this(), [this] { back(); });
  addLabel(root, "", {80, 25, 160, 30}, title);
  txvUserProtocol = layout::addView<ui::TextView>(root, "txvUserProtocol", {10, 64, 300, 494});
  txvUserProtocol->setEditable(false);
  txvUserProtocol->setText(kUserAgreementText);
}

void UserProtocolVC::back() {
  account_ui::popMainStack();
}

}  // namespace tlvo
