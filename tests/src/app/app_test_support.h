#pragma once

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/app_delegate.h"
#include "location/tl_location_manager.h"
#include "platform/location/device.h"
#include "platform/map/map_view.h"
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
// and the start-up seams cleared again afterwards. The device has given the app location
// permission before (so a launch shows no location alert), in the test's own home.
class AppDelegateTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    services::CallLog::shared().clear();
    net::Reachability::shared().reset();
    location::Device::shared().reset();
    location::Device::shared().setAuthorizationStatus(location::AuthorizationStatus::authorizedWhenInUse);
    delegate = std::make_shared<tlvo::AppDelegate>();
    ui::Application::shared().setDelegate(delegate);
  }
  // A POST to the app server through the app's helper, its reply once it has come (null without one).
  foundation::Value post(const std::string& path, const foundation::Value& params) {
    std::optional<foundation::Value> reply;
    tlvo::AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(
        path, params,
        [&](const foundation::Value& r, const std::optional<tlvo::RequestError>&) { reply = r; });
    EXPECT_TRUE(loop().runUntil([&] { return reply.has_value(); }));
    return reply.value_or(foundation::Value());
  }
  // A new process in the same home: a fresh UI layer and delegate, then the launch. The
  // preferences, the database and what the device keeps stay.
  void relaunch() {
    ui::resetForTesting();
    delegate = std::make_shared<tlvo::AppDelegate>();
    ui::Application::shared().setDelegate(delegate);
    ui::Application::shared().launch();
  }
  void TearDown() override {
    // What the test's requests still owe (a launch's car types, a refused login) ends in this test,
    // not in the next one the same program runs.
    loop().settle();
    tlvo::AppDelegate::startLocationServices = nullptr;
    tlvo::TLLocationManager::setAlertPresenter(nullptr);
    tlvo::TLLocationManager::setSystemVersionProvider(nullptr);
    tlvo::TLLocationManager::stopLocationServices();
    map::MapView::setUserLocationTransform(nullptr);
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
    location::Device::shared().reset();
    UITest::TearDown();
  }

  std::shared_ptr<tlvo::AppDelegate> delegate;
};

}  // namespace testsupport
