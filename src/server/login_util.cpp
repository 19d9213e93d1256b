#include "server/login_util.h"

#include "app/app_delegate.h"
#include "platform/foundation/run_loop.h"

namespace tlvo {

void LoginUtil::loginWithParamAndFromView(const foundation::Value&,
                                          const std::shared_ptr<ui::ViewController>&) {
  // Stand-in until the login request lands: the splash must not stay covered.
  foundation::RunLoop::main().post([] {
    if (auto app = sharedAppDelegate()) app->hideLoadingView();
  });
}

}  // namespace tlvo
