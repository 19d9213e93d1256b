#include "platform/ui/views.h"

#include "platform/foundation/run_loop.h"

namespace ui {

Label::Label() {
  setUserInteractionEnabled(false);
}

Label::Label(const Rect& frame) : View(frame) {
  setUserInteractionEnabled(false);
}

void Label::setText(std::string text) {
  text_ = std::move(text);
  runs_.clear();
}

void Label::setAttributedText(AttributedText runs) {
  runs_ = std::move(runs);
  text_.clear();
  for (const auto& r : runs_) text_ += r.text;
}

ImageView::ImageView() {
  setUserInteractionEnabled(false);
}

ImageView::ImageView(const Rect& frame) : View(frame) {
  setUserInteractionEnabled(false);
}

ImageView::ImageView(std::string imageName) : imageName_(std::move(imageName)) {
  setUserInteractionEnabled(false);
}

ScrollView::ScrollView() = default;

ScrollView::ScrollView(const Rect& frame) : View(frame) {}

void ScrollView::setContentOffset(Point offset, bool animated) {
  contentOffset_ = offset;
  offsetAnimated_ = animated;
  auto keep = shared_from_this();
  if (auto d = scrollDelegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::dragTo(Point offset) {
  auto keep = shared_from_this();
  if (auto d = scrollDelegate()) d->scrollViewWillBeginDragging(*this);
  setContentOffset(offset, false);
}

namespace {
bool loadsFinishByThemselves = true;
}

WebView::WebView() = default;

WebView::WebView(const Rect& frame) : View(frame) {}

void WebView::setLoadsFinishByThemselves(bool finish) {
  loadsFinishByThemselves = finish;
}

void WebView::loadRequest(const std::string& url) {
  html_.clear();
  begin(url);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  html_ = html;
  begin(baseURL);
}

void WebView::begin(const std::string& url) {
  requests_.push_back(url);
  currentURL_ = url;
  loading_ = true;
  unsigned generation = ++generation_;
  std::weak_ptr<View> weak = weak_from_this();
  foundation::RunLoop::main().post([weak, generation] {
    auto self = std::static_pointer_cast<WebView>(weak.lock());
    if (!self || self->generation_ != generation) return;
    if (auto d = self->delegate_.lock()) d->webViewDidStartLoad(*self);
    if (loadsFinishByThemselves) self->finishLoad();
  });
}

void WebView::finishLoad() {
  if (!loading_) return;
  loading_ = false;
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->webViewDidFinishLoad(*this);
}

void WebView::failLoad(const std::string& error) {
  if (!loading_) return;
  loading_ = false;
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->webViewDidFailLoadWithError(*this, error);
}

ActivityIndicator::ActivityIndicator() {
  setHidden(true);
}

ActivityIndicator::ActivityIndicator(const Rect& frame) : View(frame) {
  setHidden(true);
}

void ActivityIndicator::startAnimating() {
  animating_ = true;
  setHidden(false);
}

void ActivityIndicator::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  setHidden(hides && !animating_);
}

}  // namespace ui
