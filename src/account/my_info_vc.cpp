/*
 * Builds the my-info tab in code: the name and portrait kept in preferences, a menu table driven
 * entirely by MyInfoCore, and a sign-out button. The portrait is fetched synchronously inside
 * viewDidLoad, so loading the view can wait up to the photo time-out. The table has one cell
 * factory whose tagged subviews are looked up again when each row is filled, so the tags in the
 * factory and in cellForRow must match.
 */
#include "account/my_info_vc.h"

#include "account/account_ui.h"
#include "account/my_info_core.h"
#include "navigation/order_status_switch_manager.h"
#include "navigation/storyboard_screen_ids.h"
#include "platform/foundation/preferences.h"
#include "platform/net/http_client.h"
#include "platform/net/image_loader.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/screen_registry.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/views.h"
#include "store/user_defaults_keys.h"
#include "util/screen_layout.h"

namespace tlvo {

namespace {

// The image at the address, fetched on the calling thread: web addresses only, within the
// time-out; null when nothing image-like comes back.
std::shared_ptr<const ui::Image> fetchPhotoNow(const std::string& url) {
  // Addresses the loader will not fetch are turned down before any request is built.
  if (!net::ImageLoader::isFetchable(url)) return nullptr;
  net::HttpRequest request = net::HttpRequest::get(url, nullptr);
  request.timeoutSeconds = MyInfoVC::kPhotoTimeoutSeconds;
  // Both the connect and the overall time-out use the same limit, so a dead host gives up quickly
  // too.
  request.connectTimeoutSeconds = MyInfoVC::kPhotoTimeoutSeconds;
  auto response = net::HttpClient::shared().sendSynchronously(request);
  // Only a reply with status 200 is decoded; anything else gives null, and the image view stays
  // empty.
  if (!response.hasReply() || response.status != 200) return nullptr;
  return ui::Image::fromData(std::move(response.body));
}

}  // namespace

void MyInfoVC::viewDidLoad() {
  auto me = shared_from_this();
  auto& root = *view();
  tabBarItem()->setImage("tab_wode_normal");
  tabBarItem()->setSelectedImage("tab_wode_pressed");

  imgUserPhoto = layout::addImage(root, "imgUserPhoto", {20, 40, 60, 60});
  // An invisible button on the photo's frame takes the taps on the photo.
  btnUserPhoto =
      layout::addButton(root, "btnUserPhoto", imgUserPhoto->frame(), "", me, [this] { setUserPhoto(); });
  auto& prefs = foundation::Preferences::standard();
  lblUserName = layout::addLabel(root, "lblUserName", {100, 55, 200, 30},
                                 prefs.stringForKey(UserDefaultsKeys::kName).value_or(""));
  // With no stored portrait, or a failed fetch, the photo is simply not set.
  if (auto portrait = prefs.stringForKey(UserDefaultsKeys::kPortrait))
    if (auto photo = fetchPhotoNow(*portrait)) imgUserPhoto->setImage(photo);

  tblInfo = std::make_shared<ui::TableView>(ui::Rect(0, 120, 320, 300));
  tblInfo->setName("tblInfo");
  // Every dequeued cell comes from this factory, so each one has both tagged subviews. The mark's
  // image is set once here; each row only shows or hides it.
  tblInfo->registerCell(MyInfoCore::kCellIdentifier, [] {
    auto cell = std::make_shared<ui::TableViewCell>(ui::CellStyle::Default, MyInfoCore::kCellIdentifier);
    auto text = std::make_shared<ui::Label>(ui::Rect(15, 10, 200, 30));
    text->setTag(MyInfoCore::kTextTag);
    cell->contentView()->addSubview(text);
    auto mark = std::make_shared<ui::ImageView>(ui::Rect(280, 15, 20, 20));
    mark->setTag(MyInfoCore::kMarkTag);
    mark->setImageName("icon_new");
    cell->contentView()->addSubview(mark);
    return cell;
  });
  tblInfo->setDataSource(self<ui::TableViewDataSource>());
  tblInfo->setDelegate(self<ui::TableViewDelegate>());
  root.addSubview(tblInfo);
  layout::addButton(root, "btnSafetyExit", {30, 440, 260, 44}, "安全退出", me, [this] { safetyExit(); });
}

void MyInfoVC::safetyExit() {
  OrderStatusSwitchManager::jumpToHomeWithVC(shared_from_this());
}

int MyInfoVC::numberOfSectionsInTableView(ui::TableView&) {
  return MyInfoCore::kSections;
}

int MyInfoVC::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
  return MyInfoCore::rowsInSection(section);
}

std::shared_ptr<ui::TableViewCell> MyInfoVC::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                            const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCell(MyInfoCore::kCellIdentifier);
  // The cast keeps a missing or differently typed subview from being used; such a row is left
  // without text.
  if (auto text = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(MyInfoCore::kTextTag)))
    text->setText(MyInfoCore::rowText(path.section, path.row));
  if (auto mark = cell->viewWithTag(MyInfoCore::kMarkTag))
    mark->setHidden(!MyInfoCore::showsMark(path.section, path.row));
  return cell;
}

std::string MyInfoVC::tableViewTitleForHeaderInSection(ui::TableView&, int) {
  return MyInfoCore::kSectionHeader;
}

double MyInfoVC::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return MyInfoCore::kRowHeight;
}

void MyInfoVC::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  // Rows without a screen, such as customer service, are only deselected.
  if (auto identifier = MyInfoCore::screenForRow(path.section, path.row))
    presentViewController(
        ui::ScreenRegistry::shared().instantiate(StoryboardScreenIds::kMainIPhone, *identifier), true);
  // Runs after any presentation, so the highlight clears either way.
  table.deselectRowAtIndexPath(path, true);
}

}  // namespace tlvo
