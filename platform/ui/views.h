#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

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

  // The empty name is no image.
  const std::string& imageName() const { return imageName_; }
  void setImageName(std::string name) { imageName_ = std::move(name); }
  // The address of an image fetched from the web, as the image loaders set it.
  const std::string& imageURL() const { return imageURL_; }
  void setImageURL(std::string url) { imageURL_ = std::move(url); }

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
  Point contentOffset() const { return contentOffset_; }
  // Moves the content (at once; the flag is recorded) and tells the delegate it scrolled.
  void setContentOffset(Point offset, bool animated = false);
  bool lastOffsetAnimated() const { return offsetAnimated_; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }

  void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { scrollDelegate_ = std::move(delegate); }
  // A person's drag to the offset: will-begin-dragging, then the move.
  void dragTo(Point offset);

  // A scroll view keeps the raw touches that reach it.
  void touchesBegan(const TouchSet&, const Event&) override {}
  void touchesMoved(const TouchSet&, const Event&) override {}
  void touchesEnded(const TouchSet&, const Event&) override {}
  void touchesCancelled(const TouchSet&, const Event&) override {}

 protected:
  virtual std::shared_ptr<ScrollViewDelegate> scrollDelegate() const { return scrollDelegate_.lock(); }

 private:
  Size contentSize_;
  Point contentOffset_;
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

// Records what it is asked to load. A load starts and finishes on later turns of the main
// run loop (start and finish reach the delegate then); finishLoads(false) keeps loads
// pending until the test calls finishLoad() or failLoad().
class WebView : public View {
 public:
  WebView();
  explicit WebView(const Rect& frame);
  std::string kind() const override { return "WebView"; }

  void loadRequest(const std::string& url);
  void loadHTMLString(const std::string& html, const std::string& baseURL);
  // Every URL asked for, in order (HTML loads add their base URL).
  const std::vector<std::string>& requestedURLs() const { return requests_; }
  const std::string& currentURL() const { return currentURL_; }
  const std::string& htmlString() const { return html_; }
  bool isLoading() const { return loading_; }

  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
  static void setLoadsFinishByThemselves(bool finish);
  void finishLoad();
  void failLoad(const std::string& error);

 private:
  void begin(const std::string& url);

  std::vector<std::string> requests_;
  std::string currentURL_;
  std::string html_;
  bool loading_ = false;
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

}  // namespace ui
