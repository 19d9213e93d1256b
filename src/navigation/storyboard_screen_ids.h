#pragma once

#include <array>

namespace tlvo {

// Every storyboard name and identifier the app's code asks ui::ScreenRegistry for. Each pair
// must yield the screen class named beside its identifier. Screens made with a plain
// constructor are listed apart, by class name (kPlainClasses).
struct StoryboardScreenIds {
  // Storyboards.
  static constexpr const char* kMainIPhone = "Main_iPhone";
  static constexpr const char* kOrderMapStoryboard = "OrderMapStoryboard";
  static constexpr const char* kPassengerCarProgressOrder = "PassengerCarProgressOrder";
  static constexpr const char* kTLPayViewController = "TLPayViewController";
  static constexpr const char* kTLTaxiBoradcastingStoryboard = "TLTaxiBoradcastingStoryboard";
  static constexpr const char* kEstimateCostViewController = "EstimateCostViewController";
  static constexpr const char* kCommonRoute = "CommonRoute";

  // Identifiers in "Main_iPhone".
  static constexpr const char* kHomeVC = "homeVC";                      // HomeVC
  static constexpr const char* kLoginVC = "loginVC";                    // LoginVC
  static constexpr const char* kRegisterVC = "registerVC";              // RegisterVC
  static constexpr const char* kForgetPasswordVC = "forgetPasswordVC";  // ForgetPasswordVC
  static constexpr const char* kUserProtocolVC = "userProtocolVC";      // UserProtocolVC
  static constexpr const char* kEidtUserInfoVC = "eidtUserInfoVC";      // EidtUserInfoVC
  static constexpr const char* kAboutVC = "aboutVC";                    // AboutVC_N
  static constexpr const char* kCommonRouteVC = "commonRouteVC";  // CommonRouteVC (also in "CommonRoute")
  static constexpr const char* kOrderInfoVC = "orderInfoVC";      // OrderInfoVC
  static constexpr const char* kEditRoutesInfoVC = "editRoutesInfoVC";        // EditRoutesInfoVC
  static constexpr const char* kEstimateCostVC = "estimateCostVC";            // EstimateCostVC
  static constexpr const char* kChooseRoutesVC = "chooseRoutesVC";            // ChooseRoute
  static constexpr const char* kChooseStartRoutesVC = "chooseStartRoutesVC";  // ChooseStartRoutesVC
  static constexpr const char* kBroadcastVC = "broadcastVC";                  // BroadcastViewController
  static constexpr const char* kOrderProgressVC = "orderProgressVC";          // OrderProgressVC
  static constexpr const char* kFeedbackAdviceVC = "feedbackAdviceVC";        // FeedbackAdviceVC
  static constexpr const char* kReceiptVC = "receiptVC";                      // ReceiptVC
  // Identifiers in the other storyboards.
  static constexpr const char* kOrderMapVC = "orderMapVC";  // OrderMapVC
  static constexpr const char* kPassengerCarOrderProgressVC =
      "passengerCarOrderProgressVC";              // TLPassengerCarProgressOrderViewController
  static constexpr const char* kPayVC = "payVC";  // TLPayViewController
  static constexpr const char* kTaxibroadcastVC = "taxibroadcastVC";  // TLTaxiBroadcastingViewController
  static constexpr const char* kEstimateCostViewControllerId =
      "estimateCostViewController";                               // EstimateCostVC
  static constexpr const char* kChangeRouteVC = "changeRouteVC";  // ModifyRouteVC
  static constexpr const char* kAddRouteVC = "addRouteVC";        // AddRouteVC

  struct Pair {
    const char* storyboard;
    const char* identifier;
  };

  static constexpr std::array<Pair, 25> kAll{{
      {kMainIPhone, kHomeVC},
      {kMainIPhone, kLoginVC},
      {kMainIPhone, kRegisterVC},
      {kMainIPhone, kForgetPasswordVC},
      {kMainIPhone, kUserProtocolVC},
      {kMainIPhone, kEidtUserInfoVC},
      {kMainIPhone, kAboutVC},
      {kMainIPhone, kCommonRouteVC},
      {kMainIPhone, kOrderInfoVC},
      {kMainIPhone, kEditRoutesInfoVC},
      {kMainIPhone, kEstimateCostVC},
      {kMainIPhone, kChooseRoutesVC},
      {kMainIPhone, kChooseStartRoutesVC},
      {kMainIPhone, kBroadcastVC},
      {kMainIPhone, kOrderProgressVC},
      {kMainIPhone, kFeedbackAdviceVC},
      {kMainIPhone, kReceiptVC},
      {kOrderMapStoryboard, kOrderMapVC},
      {kPassengerCarProgressOrder, kPassengerCarOrderProgressVC},
      {kTLPayViewController, kPayVC},
      {kTLTaxiBoradcastingStoryboard, kTaxibroadcastVC},
      {kEstimateCostViewController, kEstimateCostViewControllerId},
      {kCommonRoute, kCommonRouteVC},
      {kCommonRoute, kChangeRouteVC},
      {kCommonRoute, kAddRouteVC},
  }};

  // The screens the app makes with a plain constructor; their openers ask the registry by
  // class name until the screen is built.
  static constexpr std::array<const char*, 8> kPlainClasses{{
      "TLOrderManagerViewController",
      "TicketViewController",
      "DisableTicketViewController",
      "UseRulesViewController",
      "TaxiInfoViewController",
      "TLSearchLocationViewController",
      "ActivityViewController",
      "ActivityDetailViewController",
  }};

  // Registers every pair of kAll and every class of kPlainClasses as a placeholder screen,
  // except those that already have a real screen registered. The screens handed an order get
  // one that shows it (OrderPlaceholder).
  static void registerPlaceholders();
};

}  // namespace tlvo
