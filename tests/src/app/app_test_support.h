#pragma once

#include <memory>

#include "app/app_delegate.h"
#include "platform/net/reachability.h"
#include "platform/services/backend_service.h"
#include "platform/services/call_log.h"
#include "platform/services/share_sdk.h"
#include "platform/services/wechat_api.h"
#include "server/afn_helper.h"
#include "server/response_model.h"
#include "support/ui_test.h"

namespace testsupport {

// A fresh UI layer with the app's delegate installed (not launched), empty service records,
// and the start-up seams cleared again afterwards.
class AppDelegateTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    services::CallLog::shared().clear();
    net::Reachability::shared().reset();
    delegate = std::make_shared<tlvo::AppDelegate>();
    ui::Application::shared().setDelegate(delegate);
  }
  void TearDown() override {
    tlvo::AppDelegate::startLocationServices = nullptr;
    tlvo::AppDelegate::launchFromRemoteNotification = nullptr;
    tlvo::AFNHelper::showFailureOverlay = nullptr;
    tlvo::ResponseModel::onLoginExpired = nullptr;
    services::ShareSdk::reset();
    services::WeChatApi::reset();
    services::BackendService::reset();
    net::Reachability::shared().reset();
    services::CallLog::shared().clear();
    loop().drain();
    delegate.reset();
    UITest::TearDown();
  }

  std::shared_ptr<tlvo::AppDelegate> delegate;
};

}  // namespace testsupport
