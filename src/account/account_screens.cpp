#include "account/account_screens.h"

#include "account/about_vc.h"
#include "account/account_settings.h"
#include "account/eidt_user_info_vc.h"
#include "account/forget_password_vc.h"
#include "account/login_vc.h"
#include "account/my_info_vc.h"
#include "account/register_vc.h"
#include "navigation/storyboard_screen_ids.h"
#include "platform/ui/screen_registry.h"

namespace tlvo {

namespace {

template <class Screen>
void registerMainScreen(const char* identifier) {
  ui::ScreenRegistry::shared().registerScreen(StoryboardScreenIds::kMainIPhone, identifier,
                                              [] { return std::make_shared<Screen>(); });
}

}  // namespace

// The account screens, and the settings they read (registered here, since the launch
// registers the screens before any of them is made).
void registerAccountScreens() {
  AccountSettings::registerDefaults();
  using Ids = StoryboardScreenIds;
  registerMainScreen<LoginVC>(Ids::kLoginVC);
  registerMainScreen<HomeVC>(Ids::kHomeVC);
  registerMainScreen<RegisterVC>(Ids::kRegisterVC);
  registerMainScreen<ForgetPasswordVC>(Ids::kForgetPasswordVC);
  registerMainScreen<UserProtocolVC>(Ids::kUserProtocolVC);
  registerMainScreen<AboutVC_N>(Ids::kAboutVC);
  registerMainScreen<EidtUserInfoVC>(Ids::kEidtUserInfoVC);
  // A tab of a storyboard that no code opens: reachable by its class name.
  ui::ScreenRegistry::shared().registerClass(MyInfoVC::kClassName,
                                             [] { return std::make_shared<MyInfoVC>(); });
}

}  // namespace tlvo
