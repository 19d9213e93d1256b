/*
 * Holds two screens that follow a trip. FeedbackAdviceVC builds its layout in code, fetches the
 * order's details when it loads, and fills the driver, time and distance labels from the reply.
 * The star buttons set ratingNum, and OK posts the rating with the stored customer id and token.
 * It then shows an alert whose tag decides, through feedback::goesHome, whether closing it returns
 * to the first page. ReceiptVC lays out six caption/value label pairs and fills them from the
 * order's bill.
 */
#include "tracking/feedback_advice_vc.h"

#include <utility>

#include "model/order.h"
#include "navigation/app_shell.h"
#include "navigation/order_status_switch_manager.h"
#include "platform/foundation/preferences.h"
#include "platform/net/image_loader.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/views.h"
#include "server/afn_helper.h"
#include "server/app_server_paths.h"
#include "server/tl_order_api.h"
#include "store/user_defaults_keys.h"
#include "tracking/feedback_core.h"
#include "tracking/order_progress_core.h"
#include "util/screen_layout.h"
#include "util/view_helpers.h"

namespace tlvo {

namespace {

using foundation::Value;
using layout::addLabel;
using layout::addView;
using layout::labelText;

// The identity both requests carry, as stored.
std::pair<Value, Value> identity() {
  // Read on each call, so the values are whatever is stored when the request is made.
  auto& preferences = foundation::Preferences::standard();
  return {preferences.objectForKey(UserDefaultsKeys::kUserId),
          preferences.objectForKey(UserDefaultsKeys::kUserToken)};
}

// Builds a fresh POST helper for each request; `done` gets the reply and the optional error.
void postTo(const char* path, const Value& params, AFNHelper::DataBlock done) {
  AFNHelper::initWithRequestMethod("POST")->getDataFromPathWithParamDataWithBlock(path, params,
                                                                                  std::move(done));
}

}  // namespace

// ---- Rating ----

void FeedbackAdviceVC::buildLayout() {
  using Self = FeedbackAdviceVC;
  // addButton binds actions to this controller, so plain member pointers can serve as handlers
  // below.
  const auto addButton = layout::buttonsOf(self<Self>());
  const auto root = view();
  const ui::Rect screen = layout::fillScreen(*root);
  // Every frame below is laid out from the screen size. For example, on a 375-wide screen the
  // title sits at x = 187.5 - 60 = 127.5.
  const double W = screen.width(), H = screen.height();

  addButton(*root, "btnBack", ui::Rect(10, 26, 30, 30), "", &Self::goBackClick)->setImage("back");
  addLabel(*root, "lblTitle", ui::Rect(W / 2 - 60, 26, 120, 30), "评价司机");
  scrFeedbackAdvice = addView<ui::ScrollView>(*root, "scrFeedbackAdvice", ui::Rect(0, 64, W, H - 64));
  // The fixed 600-point content height is taller than the 379 points the controls reach (335 +
  // 44). This leaves room for textViewShouldBeginEditing to scroll the text view up.
  scrFeedbackAdvice->setContentSize(ui::Size{W, 600});

  imgPhoto = addView<ui::ImageView>(*scrFeedbackAdvice, "imgPhoto", ui::Rect(W / 2 - 35, 15, 70, 70));
  imgPhoto->setImageName("carProgressOrderImageUserDefaultIcon");
  lblDriverName = addLabel(*scrFeedbackAdvice, "lblDriverName", ui::Rect(20, 95, W / 2 - 30, 20));
  lblDriverScore = addLabel(*scrFeedbackAdvice, "lblDriverScore", ui::Rect(W / 2 + 10, 95, W / 2 - 30, 20));
  lblOrderTime = addLabel(*scrFeedbackAdvice, "lblOrderTime", ui::Rect(20, 125, W / 2 - 30, 20), "0分钟");
  lblOrdermiles =
      addLabel(*scrFeedbackAdvice, "lblOrdermiles", ui::Rect(W / 2 + 10, 125, W / 2 - 30, 20), "0公里");

  // Index i holds the handler for i + 1 stars; feedback::kStarCount must not exceed these five
  // entries.
  static constexpr void (Self::*kStars[])() = {&Self::selectStar1, &Self::selectStar2, &Self::selectStar3,
                                               &Self::selectStar4, &Self::selectStar5};
  for (int i = 0; i < feedback::kStarCount; ++i) {
    const std::string name = "btnStar" + std::to_string(i + 1);
    // Stars sit 40 points apart, starting 100 left of centre, so five 36-wide buttons span from
    // centre - 100 to centre + 96.
    btnStar[i] = addButton(*scrFeedbackAdvice, name.c_str(), ui::Rect(W / 2 - 100 + i * 40, 160, 36, 36), "",
                           kStars[i]);
    btnStar[i]->setImage(feedback::kStarEmptyImage);
  }

  txvFeedback = addView<ui::TextView>(*scrFeedbackAdvice, "txvFeedback", ui::Rect(20, 215, W - 40, 100));
  txvFeedback->setDelegate(self<ui::TextViewDelegate>());
  // This label lies over the text view as a placeholder, and textViewDidChange hides it while
  // there is text.
  lblFeedback =
      addLabel(*scrFeedbackAdvice, "lblFeedback", ui::Rect(25, 220, W - 50, 20), "请输入您的评价（选填）");
  btnOk = addButton(*scrFeedbackAdvice, "btnOk", ui::Rect(20, 335, W - 40, 44), "提交评价", &Self::ok);
}

void FeedbackAdviceVC::viewDidLoad() {
  BaseVC::viewDidLoad();
  buildLayout();
  // An empty Order keeps the dereferences in getOrderDetail and ok valid when no order was set
  // before loading.
  if (!order) order = std::make_shared<Order>();
  ratingNum = 0;
  // The labels keep their defaults until the reply arrives, and a failed fetch leaves them that
  // way.
  getOrderDetail();
  if (auto app = sharedAppShell()) app->strCurrentVC_name = feedback::kScreenName;
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
}

void FeedbackAdviceVC::viewWillAppear(bool animated) {
  BaseVC::viewWillAppear(animated);
  btnOk->setUserInteractionEnabled(true);
}

void FeedbackAdviceVC::viewDidAppear(bool animated) {
  BaseVC::viewDidAppear(animated);
  scrFeedbackAdvice->setContentOffset(ui::Point{0, 0}, false);
}

void FeedbackAdviceVC::getOrderDetail() {
  // Only a reply from which replyOrder gets an order reaches orderLoaded; the failure block does
  // nothing.
  getOrderDetailWithAnd(weakly([this](const std::vector<MappedNode>& nodes) {
                          if (auto loaded = order_progress::replyOrder(nodes)) orderLoaded(loaded);
                        }),
                        [](const ErrorText&) {});
}

void FeedbackAdviceVC::getOrderDetailWithAnd(ResponseModel::NodesBlock success,
                                             ResponseModel::ErrorBlock failure) {
  TLOrderAPI::orderDetailWithOrderIDOnSuccessOnFailure(feedback::requestOrderId(*order), std::move(success),
                                                       std::move(failure));
}

void FeedbackAdviceVC::orderLoaded(const std::shared_ptr<Order>& loaded) {
  // The loaded order replaces both the local one and the shell's shared order, so the rating
  // request later uses the server's copy.
  order = loaded;
  if (auto app = sharedAppShell()) app->order = loaded;
  order->order_id = order->id;
  // The time label changes only when tripMinutesText yields a text; otherwise it keeps its
  // default.
  if (auto minutes = feedback::tripMinutesText(order->walk_started_at, order->walk_completed_at))
    lblOrderTime->setText(*minutes);
  lblOrdermiles->setText(feedback::tripDistanceText(*order));
  const auto& walker = order->walker;
  lblDriverName->setText(walker ? labelText(walker->name) : "");
  lblDriverScore->setText(walker ? labelText(walker->rating) : "");
  // The portrait loads asynchronously over http(s) and shows in a white ring once it is there.
  if (walker && !walker->portrait.is_null()) {
    // Captured weakly, so the completion does nothing if the image view is gone by the time the
    // portrait arrives.
    std::weak_ptr<ui::ImageView> photo = imgPhoto;
    net::ImageLoader::shared().setImage(imgPhoto, foundation::textOf(walker->portrait), "",
                                        [photo](bool loaded) {
                                          auto view = photo.lock();
                                          if (view && loaded)
                                            applyRoundedCornersFullWithColor(*view, ui::Color::white(1));
                                        });
  }
}

void FeedbackAdviceVC::selectStar(int stars) {
  // Every star is redrawn from its 1-based number and the chosen count. For example, choosing 3
  // calls starImage(1, 3) through starImage(5, 3).
  for (int i = 0; i < feedback::kStarCount; ++i) btnStar[i]->setImage(feedback::starImage(i + 1, stars));
  ratingNum = stars;
}

void FeedbackAdviceVC::goBackClick() {
  OrderStatusSwitchManager::jumpToFirstPagefromView(shared_from_this());
}

void FeedbackAdviceVC::ok() {
  // Disabled first, so a second tap cannot send another rating while one is outstanding.
  btnOk->setUserInteractionEnabled(false);
  if (!AppShell::connected()) {
    const auto alert = feedback::offlineAlert();
    showAlert(alert.tag, alert.title, alert.message);
    btnOk->setUserInteractionEnabled(true);  // the rating can still be sent once back online
    return;
  }
  submitFeedBackWithSuccessBlockAndRequestErrorBlock(weakly([this](const Value& reply) { rated(reply); }));
}

void FeedbackAdviceVC::submitFeedBackWithSuccessBlockAndRequestErrorBlock(
    std::function<void(const Value&)> done) {
  // The rating is sent with the stored id and token, the current ratingNum (0 if no star was
  // chosen) and the text view's content.
  const auto [ownerId, token] = identity();
  postTo(AppServerPath::kSetWalkerRating,
         feedback::ratingParams(*order, ownerId, token, ratingNum, txvFeedback->text()),
         [done = std::move(done)](const Value& reply, const std::optional<RequestError>& error) {
           // Any transport error becomes a null Value, which rated takes as the signal to
           // re-enable the button.
           done(error ? Value() : reply);
         });
}

void FeedbackAdviceVC::rated(const Value& reply) {
  // The loading view is hidden on every reply, whether it is null or not.
  if (auto app = sharedAppShell()) app->hideLoadingView();
  if (reply.is_null()) {  // a transport failure: AFNHelper's overlay told; the rating can be sent again
    btnOk->setUserInteractionEnabled(true);
    return;
  }
  std::optional<feedback::Alert> alert;
  // The success or error path each sets alert from ratingAnswer. If neither runs, no alert shows
  // and the button stays disabled.
  ResponseModel::initWithAttributesWithErrorDataAndRequestSuccessBlockAndRequestErrorBlock(
      reply, [&alert](const Value&) { alert = feedback::ratingAnswer(true, std::nullopt); },
      [&alert](const ErrorText& error, const Value&) { alert = feedback::ratingAnswer(false, error); });
  if (!alert) return;
  // Only the alert tagged kRatedTag keeps the button disabled, so an accepted rating can't be sent
  // twice.
  if (alert->tag != feedback::kRatedTag) btnOk->setUserInteractionEnabled(true);
  showAlert(alert->tag, alert->title, alert->message);
}

void FeedbackAdviceVC::showAlert(int tag, const std::string& title, const std::string& message) {
  auto alert = std::make_shared<ui::AlertView>(title, message, self<ui::AlertViewDelegate>(),
                                               ui::localizedString("OK"));
  alert->setTag(tag);
  alert->show();
}

void FeedbackAdviceVC::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
  // The alert's tag and the pressed button decide together whether to leave for the first page.
  if (feedback::goesHome(alert.tag(), buttonIndex)) goBackClick();
}

void FeedbackAdviceVC::textViewDidChange(ui::TextView& textView) {
  lblFeedback->setHidden(!textView.text().empty());
}

bool FeedbackAdviceVC::textViewShouldBeginEditing(ui::TextView& textView) {
  // The scroll offset depends on whether this is the feedback view and on the screen height.
  const double offset = feedback::editingOffset(&textView == txvFeedback.get(), ui::screenBounds().height());
  scrFeedbackAdvice->setContentOffset(ui::Point{0, offset}, true);
  return true;
}

bool FeedbackAdviceVC::textViewShouldChangeTextInRangeReplacementText(ui::TextView& textView, ui::Range,
                                                                      const std::string& text) {
  // Return ends editing: the view scrolls back to the top and the newline is not inserted.
  if (text != "\n") return true;
  scrFeedbackAdvice->setContentOffset(ui::Point{0, 0}, true);
  textView.resignFirstResponder();
  return false;
}

// ---- Receipt ----

void ReceiptVC::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  const auto root = view();
  const double W = layout::fillScreen(*root).width();
  layout::addButton(*root, "btnBack", ui::Rect(10, 26, 30, 30), "", self<ReceiptVC>(), &ReceiptVC::back)
      ->setImage("back");
  struct Line {
    const char* caption;
    const char* name;
    std::shared_ptr<ui::Label> ReceiptVC::*label;
  };
  // Each line gives a caption, the label's name, and the member that receives the value label.
  static constexpr Line kLines[] = {{"起步价", "lblStartPrice", &ReceiptVC::lblStartPrice},
                                    {"里程", "lblTrip", &ReceiptVC::lblTrip},
                                    {"里程单价", "lblTripPrice", &ReceiptVC::lblTripPrice},
                                    {"时长", "lblTime", &ReceiptVC::lblTime},
                                    {"时长单价", "lblTimePrice", &ReceiptVC::lblTimePrice},
                                    {"合计", "lblAllPrice", &ReceiptVC::lblAllPrice}};
  // Rows start at y = 80 and step 34 points, so the sixth row, the total, sits at 80 + 5 × 34 =
  // 250.
  double y = 80;
  for (const auto& line : kLines) {
    addLabel(*root, (std::string(line.name) + "Caption").c_str(), ui::Rect(20, y, 100, 24), line.caption);
    this->*line.label = addLabel(*root, line.name, ui::Rect(W / 2, y, W / 2 - 20, 24));
    y += 34;
  }
  // With no order or no bill, nullptr is passed and receiptLines decides the texts alone.
  const auto lines = feedback::receiptLines(order ? order->bill.get() : nullptr);
  lblStartPrice->setText(lines.startPrice);
  lblTrip->setText(lines.trip);
  lblTripPrice->setText(lines.tripPrice);
  lblTime->setText(lines.time);
  lblTimePrice->setText(lines.timePrice);
  lblAllPrice->setText(lines.allPrice);
}

void ReceiptVC::back() {
  dismissViewController(true);
}

}  // namespace tlvo
