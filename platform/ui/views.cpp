/*
 * Implements the simpler views: labels and image views that ignore touches, a scroll view, a web
 * view, a spinner and a progress ring. The scroll view makes its content offset the origin of its
 * bounds and tells its delegate after each move. Each web view load takes a new generation number.
 * Every deferred step and HTTP reply checks that number first, so the outcome of a superseded load
 * is dropped. Pending work holds the view only weakly, so it can be released while a load is under
 * way.
 */
#include "platform/ui/views.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/run_loop.h"
#include "platform/foundation/settings.h"
#include "platform/net/http_client.h"
#include "platform/ui/html_text.h"
#include "platform/ui/open_url.h"
#include "platform/ui/phone.h"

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
  // The plain text is the runs joined in order: runs "Hi" and " there" give "Hi there".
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
  Rect shown = bounds();
  shown.origin = offset;
  setBounds(shown);
  // Holds the view alive while the delegate runs, in case the delegate drops the last reference to
  // it.
  auto keep = shared_from_this();
  if (auto d = scrollDelegate()) d->scrollViewDidScroll(*this);
}

Point ScrollView::clampedOffset(Point offset) const {
  // Per axis the range is [-before, content + after - shown], with the top never below the bottom.
  // Content 1000 in a 568 view with no insets gives [0, 432]; content 300 gives max(0, -268), so
  // the offset is pinned to 0.
  auto axis = [](double value, double before, double content, double after, double shown) {
    double low = -before;
    double high = std::max(low, content + after - shown);
    return std::clamp(value, low, high);
  };
  return {axis(offset.x, contentInset_.left, contentSize_.width, contentInset_.right, bounds().width()),
          axis(offset.y, contentInset_.top, contentSize_.height, contentInset_.bottom, bounds().height())};
}

void ScrollView::dragTo(Point offset) {
  auto keep = shared_from_this();
  if (auto d = scrollDelegate()) d->scrollViewWillBeginDragging(*this);
  setContentOffset(clampedOffset(offset), false);
}

namespace {
// Process-wide, so it holds for every web view at once.
bool loadsFinishByThemselves = true;
constexpr double kDefaultWebTimeout = 30;
}  // namespace

void WebView::registerDefaults() {
  foundation::Settings::shared().registerDefault(kTimeoutSetting, kDefaultWebTimeout);
}

WebView::WebView() = default;

WebView::WebView(const Rect& frame) : View(frame) {}

void WebView::setLoadsFinishByThemselves(bool finish) {
  loadsFinishByThemselves = finish;
}

void WebView::later(unsigned generation, std::function<void(WebView&)> step) {
  std::weak_ptr<View> weak = weak_from_this();
  foundation::RunLoop::main().post([weak, generation, step = std::move(step)] {
    auto self = std::static_pointer_cast<WebView>(weak.lock());
    // A newer load has raised generation_, so the steps of an older load do nothing.
    if (self && self->generation_ == generation) step(*self);
  });
}

unsigned WebView::begin(const std::string& url) {
  requests_.push_back(url);
  currentURL_ = url;
  title_.clear();
  text_.clear();
  loading_ = true;
  failed_ = false;
  unsigned generation = ++generation_;
  later(generation, [](WebView& self) {
    if (auto d = self.delegate_.lock()) d->webViewDidStartLoad(self);
  });
  return generation;
}

void WebView::loadRequest(const std::string& url) {
  auto check = checkURL(url);
  if (check.kind == URLCheck::Kind::Call || check.kind == URLCheck::Kind::CallPrompt) {
    // The phone takes the address over; the page on show stays.
    requests_.push_back(url);
    // The generation is not raised, so the page stays and its load continues; a later load cancels
    // the pending call offer.
    later(generation_, [number = check.number](WebView&) { Phone::offerCall(number); });
    return;
  }
  html_.clear();
  // Bypasses begin, so the delegate hears only the failure, never a start; failLoad clears the
  // title and text.
  if (check.kind != URLCheck::Kind::Web) {
    requests_.push_back(url);
    currentURL_ = url;
    loading_ = true;
    unsigned generation = ++generation_;
    later(generation, [](WebView& self) { self.failLoad("unsupported URL"); });
    return;
  }
  unsigned generation = begin(url);
  // With self-finishing loads turned off, nothing is fetched and the load stays pending until the
  // test ends it.
  if (loadsFinishByThemselves) fetch(url, generation);
}

void WebView::fetch(const std::string& url, unsigned generation) {
  net::HttpRequest request;
  request.url = url;
  request.timeoutSeconds = foundation::Settings::shared().number(kTimeoutSetting, kDefaultWebTimeout);
  std::weak_ptr<View> weak = weak_from_this();
  net::HttpClient::shared().send(std::move(request), [weak, generation](net::HttpResponse response) {
    auto self = std::static_pointer_cast<WebView>(weak.lock());
    if (!self || self->generation_ != generation) return;
    // Only a missing reply fails the load; any status code shows the body.
    if (!response.hasReply()) return self->failLoad(response.error);
    self->showPage(response.mimeType(), response.body);
    self->finishLoad();
  });
}

void WebView::showPage(const std::string& mimeType, const std::string& body) {
  // An empty MIME type is read as HTML. Non-text types leave the title and text empty, as begin
  // cleared them.
  if (mimeType.empty() || mimeType == "text/html" || mimeType == "application/xhtml+xml") {
    auto page = readHtml(body);
    title_ = std::move(page.title);
    text_ = std::move(page.text);
  } else if (mimeType.starts_with("text/")) {
    text_ = tidyLines(body);
  }
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  html_ = html;
  unsigned generation = begin(baseURL);
  showPage("text/html", html);
  // The page is shown at once, but the finish is reported on a later turn, after the start.
  if (loadsFinishByThemselves) later(generation, [](WebView& self) { self.finishLoad(); });
}

void WebView::finishLoad() {
  // The loading_ check means only the first of finishLoad or failLoad takes effect for a load.
  if (!loading_) return;
  loading_ = false;
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->webViewDidFinishLoad(*this);
}

void WebView::failLoad(const std::string& error) {
  if (!loading_) return;
  loading_ = false;
  failed_ = true;
  title_.clear();
  text_.clear();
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
  // Turning hiding on while the spinner runs leaves it visible; turning hiding off always shows
  // it.
  setHidden(hides && !animating_);
}

CircularProgressView::CircularProgressView() {
  setUserInteractionEnabled(false);
}

CircularProgressView::CircularProgressView(const Rect& frame) : View(frame) {
  setUserInteractionEnabled(false);
}

void CircularProgressView::setProgress(double progress, bool) {
  // NaN becomes 0, and other values are clamped, so 1.7 becomes 1.
  progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
}

std::string CircularProgressView::progressText() const {
  // Rounds to the nearest whole percent: 0.456 gives 45.6, shown as "46%".
  return std::to_string(std::lround(progress_ * 100)) + "%";
}

}  // namespace ui
