#pragma once

#include <array>
#include <memory>
#include <string>

#include "navigation/base_vc.h"
#include "navigation/order_carrying.h"
#include "platform/ui/alert.h"
#include "platform/ui/text_input.h"
#include "server/response_model.h"

namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
}  // namespace ui

namespace tlvo {

// The rating screen: after an order is paid the customer gives its driver one to five stars and an
// optional comment. It loads the order's detail (driver, trip time and distance), sends
// "owner/set-walker-rating", and every way out leads to the home map. Made from
// "Main_iPhone"/"feedbackAdviceVC"; the opener hands it the order first.
class FeedbackAdviceVC : public BaseVC,
                         public OrderCarrying,
                         public ui::AlertViewDelegate,
                         public ui::TextViewDelegate {
 public:
  void setOrder(std::shared_ptr<Order> order) override { this->order = std::move(order); }

  // Lifecycle.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;  // the send button usable again
  void viewDidAppear(bool animated) override;   // the form at its top

  // Requests: "owner/order-detail" (node "order") and "owner/set-walker-rating".
  void getOrderDetail();
  void getOrderDetailWithAnd(ResponseModel::NodesBlock success, ResponseModel::ErrorBlock failure);
  // The callback gets the reply, or null after a transport failure.
  void submitFeedBackWithSuccessBlockAndRequestErrorBlock(
      std::function<void(const foundation::Value& reply)> done);

  // Actions of the layout.
  void selectStar1() { selectStar(1); }
  void selectStar2() { selectStar(2); }
  void selectStar3() { selectStar(3); }
  void selectStar4() { selectStar(4); }
  void selectStar5() { selectStar(5); }
  void selectStar(int stars);
  void goBackClick();
  void ok();

  // ui::AlertViewDelegate
  void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
  // ui::TextViewDelegate
  void textViewDidChange(ui::TextView& textView) override;
  bool textViewShouldBeginEditing(ui::TextView& textView) override;
  bool textViewShouldChangeTextInRangeReplacementText(ui::TextView& textView, ui::Range range,
                                                      const std::string& text) override;

  // State.
  std::shared_ptr<Order> order;
  int ratingNum = 0;

  // Outlets.
  std::shared_ptr<ui::ScrollView> scrFeedbackAdvice;
  std::shared_ptr<ui::ImageView> imgPhoto;
  std::shared_ptr<ui::Label> lblDriverName;
  std::shared_ptr<ui::Label> lblDriverScore;
  std::shared_ptr<ui::Label> lblOrderTime;
  std::shared_ptr<ui::Label> lblOrdermiles;
  std::array<std::shared_ptr<ui::Button>, 5> btnStar;  // btnStar1 to btnStar5
  std::shared_ptr<ui::TextView> txvFeedback;
  std::shared_ptr<ui::Label> lblFeedback;
  std::shared_ptr<ui::Button> btnOk;

 private:
  void buildLayout();
  void orderLoaded(const std::shared_ptr<Order>& loaded);
  void rated(const foundation::Value& reply);
  void showAlert(int tag, const std::string& title, const std::string& message);
};

// The bill of a finished order: base price, distance and price per kilometre, loading time and price
// per minute, total. Made from "Main_iPhone"/"receiptVC", shown modally with the order.
class ReceiptVC : public ui::ViewController, public OrderCarrying {
 public:
  void setOrder(std::shared_ptr<Order> order) override { this->order = std::move(order); }
  ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::LightContent; }

  void viewDidLoad() override;
  void back();
  void seeActiontrack() {}

  std::shared_ptr<Order> order;
  std::shared_ptr<ui::Label> lblStartPrice;
  std::shared_ptr<ui::Label> lblTrip;
  std::shared_ptr<ui::Label> lblTripPrice;
  std::shared_ptr<ui::Label> lblTime;
  std::shared_ptr<ui::Label> lblTimePrice;
  std::shared_ptr<ui::Label> lblAllPrice;
};

}  // namespace tlvo
