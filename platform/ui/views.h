#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/view.h"

namespace ui {

// A run of attributed text: the text with its own colour and font, where set.
struct TextRun {
  std::string text;
  std::optional<Color> color;
  std::optional<Font> font;
  bool operator==(const TextRun&) const = default;
};
using AttributedText = std::vector<TextRun>;

// Text on screen. Not interactive by default.
class Label : public View {
 public:
  Label();
  explicit Label(const Rect& frame);
  std::string kind() const override { return "Label"; }

  // Setting the text drops attributed runs; setting runs makes the text their concatenation.
  const std::string& text() const { return text_; }
  void setText(std::string text);
  const AttributedText& attributedText() const { return runs_; }
  void setAttributedText(AttributedText runs);

  Font font() const { return font_; }
  void setFont(Font font) { font_ = std::move(font); }
  Color textColor() const { return textColor_; }
  void setTextColor(Color color) { textColor_ = color; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  // 0 means as many lines as needed.
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int n) { numberOfLines_ = n; }

 private:
  std::string text_;
  AttributedText runs_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  int numberOfLines_ = 1;
};

// An image by resource name, or one loaded from a URL (recorded only), or a cycle of named
// images. Not interactive by default.
class ImageView : public View {
 public:
  ImageView();
  explicit ImageView(const Rect& frame);
  explicit ImageView(std::string imageName);
  std::string kind() const override { return "ImageView"; }

  // The empty name is no image. A name drops the image held as bytes.
  const std::string& imageName() const { return imageName_; }
  void setImageName(std::string name) {
    imageName_ = std::move(name);
    image_.reset();
  }
  // The address of an image fetched from the web, as the image loaders set it.
  const std::string& imageURL() const { return imageURL_; }
  void setImageURL(std::string url) {
    imageURL_ = std::move(url);
    image_.reset();
  }
  // An image held as its bytes (a picked photo); it replaces the name and the address.
  const std::shared_ptr<const Image>& image() const { return image_; }
  void setImage(std::shared_ptr<const Image> image) {
    image_ = std::move(image);
    imageName_.clear();
    imageURL_.clear();
  }

  const std::vector<std::string>& animationImages() const { return animationImages_; }
  void setAnimationImages(std::vector<std::string> names) { animationImages_ = std::move(names); }
  double animationDuration() const { return animationDuration_; }
  void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
  // 0 repeats for ever.
  int animationRepeatCount() const { return animationRepeatCount_; }
  void setAnimationRepeatCount(int n) { animationRepeatCount_ = n; }
  void startAnimating() { animating_ = !animationImages_.empty(); }
  void stopAnimating() { animating_ = false; }
  bool isAnimating() const { return animating_; }

 private:
  std::string imageName_;
  std::string imageURL_;
  std::shared_ptr<const Image> image_;
  std::vector<std::string> animationImages_;
  double animationDuration_ = 0;
  int animationRepeatCount_ = 0;
  bool animating_ = false;
};

class ScrollView;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
};

class ScrollView : public View {
 public:
  ScrollView();
  explicit ScrollView(const Rect& frame);
  std::string kind() const override { return "ScrollView"; }

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size) { contentSize_ = size; }
  // The point of the content at the view's top left corner; it is also the origin of the
  // view's bounds, so the content moves under the view's frame as on the platform.
  Point contentOffset() const { return contentOffset_; }
  // Moves the content (at once; the flag is recorded) and tells the delegate it scrolled.
  // Code may put the offset anywhere.
  void setContentOffset(Point offset, bool animated = false);
  bool lastOffsetAnimated() const { return offsetAnimated_; }
  // Room around the content that a person can scroll to (the offset may reach -top and
  // the content's end plus bottom).
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(EdgeInsets inset) { contentInset_ = inset; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
  // The offsets a person's drag can end at: from (-left, -top) to the content's size plus
  // the insets less the view's size (never above the start).
  Point clampedOffset(Point offset) const;

  void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { scrollDelegate_ = std::move(delegate); }
  // A person's drag to the offset: will-begin-dragging, then the move, held within
  // clampedOffset as the content springs back to its edge.
  void dragTo(Point offset);

  // A scroll view keeps the raw touches that reach it; nothing answers them (what a tap on
  // it does, a table's row or a text view's editing, comes after the touch: touch.h).
  void touchesBegan(const TouchSet& touches, const Event&) override { keepUnanswered(touches); }
  void touchesMoved(const TouchSet& touches, const Event&) override { keepUnanswered(touches); }
  void touchesEnded(const TouchSet& touches, const Event&) override { keepUnanswered(touches); }
  void touchesCancelled(const TouchSet& touches, const Event&) override { keepUnanswered(touches); }

 protected:
  virtual std::shared_ptr<ScrollViewDelegate> scrollDelegate() const { return scrollDelegate_.lock(); }

 private:
  Size contentSize_;
  Point contentOffset_;
  EdgeInsets contentInset_;
  bool offsetAnimated_ = false;
  bool scrollEnabled_ = true;
  std::weak_ptr<ScrollViewDelegate> scrollDelegate_;
};

class WebView;

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  virtual void webViewDidStartLoad(WebView&) {}
  virtual void webViewDidFinishLoad(WebView&) {}
  virtual void webViewDidFailLoadWithError(WebView&, const std::string& /*error*/) {}
};

// A web page. loadRequest fetches an "http" or "https" address for real through the HTTP
// client (TLS verified, time-out from "web_view.timeout_seconds"): the delegate hears start
// on a later turn of the main run loop, then finish once any reply arrives (whatever its
// status), or failure when none does. A "tel:" or "telprompt:" address offers the call
// (Phone::offerCall) and reports nothing; any other address fails the load. loadHTMLString
// shows the given page (start, then finish). The page's title and text (html_text.h) are
// what the renderer shows. A new load drops the one before it: its outcome is never heard.
// setLoadsFinishByThemselves(false) is for tests: loads then stay pending, nothing is
// fetched, and the test ends them with finishLoad() or failLoad().
class WebView : public View {
 public:
  // "web_view.timeout_seconds" (default 30): time allowed for one page.
  static constexpr const char* kTimeoutSetting = "web_view.timeout_seconds";
  static void registerDefaults();

  WebView();
  explicit WebView(const Rect& frame);
  std::string kind() const override { return "WebView"; }

  void loadRequest(const std::string& url);
  void loadHTMLString(const std::string& html, const std::string& baseURL);
  // Every URL asked for, in order (HTML loads add their base URL).
  const std::vector<std::string>& requestedURLs() const { return requests_; }
  const std::string& currentURL() const { return currentURL_; }
  // The HTML text of the last loadHTMLString.
  const std::string& htmlString() const { return html_; }
  const std::string& pageTitle() const { return title_; }
  const std::string& pageText() const { return text_; }
  bool isLoading() const { return loading_; }
  // The last load failed (its page shows nothing).
  bool didFail() const { return failed_; }

  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
  static void setLoadsFinishByThemselves(bool finish);
  void finishLoad();
  void failLoad(const std::string& error);

 private:
  unsigned begin(const std::string& url);
  void showPage(const std::string& mimeType, const std::string& body);
  void fetch(const std::string& url, unsigned generation);
  // Runs `step` on a later turn when this view still exists and no newer load began.
  void later(unsigned generation, std::function<void(WebView&)> step);

  std::vector<std::string> requests_;
  std::string currentURL_;
  std::string html_;
  std::string title_;
  std::string text_;
  bool loading_ = false;
  bool failed_ = false;
  unsigned generation_ = 0;
  std::weak_ptr<WebViewDelegate> delegate_;
};

// A spinner. Hidden while stopped when hidesWhenStopped (the default).
class ActivityIndicator : public View {
 public:
  ActivityIndicator();
  explicit ActivityIndicator(const Rect& frame);
  std::string kind() const override { return "ActivityIndicator"; }
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides);

 private:
  bool animating_ = false;
  bool hidesWhenStopped_ = true;
};

enum class BlurEffectStyle { None, ExtraLight, Light, Dark };

// A ring that fills with a progress fraction, or turns while indeterminate, over a blur of
// what lies behind it, with the fraction as a percentage in its middle when showsText. It
// takes no touches (they reach what lies under it) and stays until its owner removes it.
class CircularProgressView : public View {
 public:
  CircularProgressView();
  explicit CircularProgressView(const Rect& frame);
  std::string kind() const override { return "CircularProgress"; }

  double progress() const { return progress_; }
  // Clamped to [0, 1].
  void setProgress(double progress, bool animated = false);
  bool isIndeterminate() const { return indeterminate_; }
  void setIndeterminate(bool indeterminate) { indeterminate_ = indeterminate; }
  BlurEffectStyle blurEffectStyle() const { return blur_; }
  void setBlurEffectStyle(BlurEffectStyle style) { blur_ = style; }
  bool showsText() const { return showsText_; }
  void setShowsText(bool shows) { showsText_ = shows; }
  // The fraction as a whole percentage ("45%").
  std::string progressText() const;

 private:
  double progress_ = 0;
  bool indeterminate_ = false;
  BlurEffectStyle blur_ = BlurEffectStyle::None;
  bool showsText_ = false;
};

}  // namespace ui
