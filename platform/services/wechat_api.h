#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace services {

// The pay request handed to the WeChat app.
struct PayReq {
  std::string openID, partnerId, prepayId, nonceStr;
  uint32_t timeStamp = 0;
  std::string package, sign;
};

// What the WeChat app sends back through an open URL: a response to the app's own request, or a
// request of its own.
enum class WXKind { PayResp, SendMessageResp, GetMessageReq, ShowMessageReq, LaunchFromWXReq };
struct WXMessage {
  WXKind kind = WXKind::PayResp;
  int errCode = 0;
  std::string errStr;
  // ShowMessageReq: the message's title, description, the media object's extra info, thumbnail size.
  std::string title, description, extInfo;
  size_t thumbBytes = 0;
};
class WXApiDelegate {
 public:
  virtual ~WXApiDelegate() = default;
  virtual void onReq(const WXMessage&) {}
  virtual void onResp(const WXMessage&) {}
};

// Stand-in for the WeChat client library: app registration and the open-URL hook. Records
// "wechat.*". Main thread only.
class WeChatApi {
 public:
  static bool registerApp(const std::string& appId, const std::string& description);
  // Takes a URL the app was opened with. True when it is WeChat's: its scheme is the registered
  // app id.
  static bool handleOpenURL(const std::string& url);
  // The same, telling the delegate what the URL carries ("<app id>://pay/?ret=N&errstr=..",
  // "//sendmessage/?ret=N", "//getmessage", "//showmessage/?title=..&description=..&extinfo=..&thumb=N",
  // "//launch"). False for a URL that is not WeChat's or that carries nothing known.
  static bool handleOpenURL(const std::string& url, const std::shared_ptr<WXApiDelegate>& delegate);
  // Switches to the WeChat app with the pay request (see platform/services/wallet.h); false when no
  // app is registered.
  static bool sendReq(const PayReq& request);
  static std::string registeredAppId();
  // Forgets the registration (tests).
  static void reset();
};

}  // namespace services
