/*
 * Drives ui::WebView against a local HTTP test server and checks the delegate callbacks, page
 * title and text, render output and call prompts that each kind of address produces.
 * WebViewTest::SetUp registers four routes, starts the server, installs a root view controller and
 * attaches a named web view whose delegate is a Recorder, which logs one word per callback.
 * settle() runs the loop until loading stops, so assertions see the final state, and TearDown
 * removes any time-out a test lowered. The last case tests readHtml on its own, the function that
 * reduces markup to a title and visible text.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/foundation/settings.h"
#include "platform/services/call_log.h"
#include "platform/ui/html_text.h"
#include "platform/ui/phone.h"
#include "platform/ui/render.h"
#include "platform/ui/views.h"
#include "platform/ui/window.h"
#include "support/http_test_server.h"
#include "support/ui_test.h"

namespace {

using Log = std::vector<std::string>;
using ::testing::ElementsAre;

// Callbacks are logged in the order they arrive, so tests compare the exact sequence, such as
// start then fail.
class Recorder : public ui::WebViewDelegate {
 public:
  void webViewDidStartLoad(ui::WebView&) override { log.push_back("start"); }
  void webViewDidFinishLoad(ui::WebView&) override { log.push_back("finish"); }
  void webViewDidFailLoadWithError(ui::WebView&, const std::string&) override { log.push_back("fail"); }
  Log log;
};

class WebViewTest : public testsupport::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    // The call log is shared and persists between tests, so it is emptied here to make the
    // phone-call expectations see only this test's calls.
    services::CallLog::shared().clear();
    server.http.Get("/coupon/explain", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(
          "<html><head><title>优惠券规则</title></head><body><h1>规则</h1><p>每单限用一张</p></body></html>",
          "text/html; charset=utf-8");
    });
    // A 404 still counts as a finished load; the first case expects this body to be shown and not
    // treated as a failure.
    server.http.Get("/gone", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("<title>Not Found</title><p>没有这个页面</p>", "text/html");
    });
    server.http.Get("/notes.txt", [](const httplib::Request&, httplib::Response& res) {
      // Leading and trailing spaces, a blank line and a run of spaces, which the first case
      // expects to become two trimmed lines.
      res.set_content("  first line \n\nsecond   line\n", "text/plain");
    });
    // The handler waits at answers.pass(), which tests combine with hold() and release() to delay
    // this reply past a time-out or a newer load.
    server.http.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      server.answers.pass();
      res.set_content("<p>late</p>", "text/html");
    });
    server.start();
    window()->setRootViewController(std::make_shared<ui::ViewController>());
    web = std::make_shared<ui::WebView>();
    web->setName("shareWeb");
    web->setDelegate(recorder);
    window()->rootViewController()->view()->addSubview(web);
  }
  void TearDown() override {
    // Settings::shared() outlives the test, so the key is removed to give later tests the default
    // time-out.
    foundation::Settings::shared().remove(ui::WebView::kTimeoutSetting);
    UITest::TearDown();
  }
  // Runs the main loop until the web view stops loading.
  void settle() {
    // A false result means the loop gave up while the view was still loading; drain() then runs
    // callbacks queued by the final state change.
    EXPECT_TRUE(loop().runUntil([&] { return !web->isLoading(); }));
    loop().drain();
  }

  testsupport::HttpTestServer server;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  std::shared_ptr<ui::WebView> web;
};

TEST_F(WebViewTest, AnyReplyFinishesTheLoadAndShowsThePage) {
  struct Case {
    std::string path;
    std::string title;
    std::string text;
  };
  const Case cases[] = {
      {"coupon/explain", "优惠券规则", "规则\n每单限用一张"},
      {"gone", "Not Found", "没有这个页面"},
      {"notes.txt", "", "first line\nsecond line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    recorder->log.clear();
    web->loadRequest(server.baseUrl() + c.path);
    // The start is reported on a later loop turn, so right after loadRequest the view is loading
    // but the delegate has heard nothing.
    EXPECT_TRUE(web->isLoading());
    EXPECT_TRUE(recorder->log.empty());
    settle();
    // Every reply, including the 404 and the plain-text file, must end in finish; a page without a
    // title tag yields an empty title.
    EXPECT_EQ(recorder->log, (Log{"start", "finish"}));
    EXPECT_EQ(web->pageTitle(), c.title);
    EXPECT_EQ(web->pageText(), c.text);
    EXPECT_FALSE(web->didFail());
  }
  web->loadRequest(server.baseUrl() + "coupon/explain");
  settle();
  // The render shows the view's name, URL and quoted title, with the visible text indented below
  // it and its newline escaped.
  EXPECT_NE(ui::renderWindow().find("WebView #shareWeb url=" + server.baseUrl() +
                                    "coupon/explain title=\"优惠券规则\"\n    Text \"规则\\n每单限用一张\""),
            std::string::npos)
      << ui::renderWindow();
}

TEST_F(WebViewTest, NoReplyFailsTheLoad) {
  // A second server is started only to obtain an address and then stopped, which leaves a URL that
  // refuses connections.
  testsupport::HttpTestServer closed;
  closed.start();
  std::string closedUrl = closed.baseUrl() + "page";
  closed.stop();
  // At 0.2 the held slow reply times out quickly.
  foundation::Settings::shared().set(ui::WebView::kTimeoutSetting, 0.2);
  server.answers.hold();  // the slow page answers only after the time-out, however busy the machine
  // Refused, timed out, and TLS spoken to a plain server.
  for (const std::string& url :
       {closedUrl, server.baseUrl() + "slow", server.baseUrl("https") + "coupon/explain"}) {
    SCOPED_TRACE(url);
    recorder->log.clear();
    web->loadRequest(url);
    settle();
    // Each failure still starts first and leaves no page text behind.
    EXPECT_EQ(recorder->log, (Log{"start", "fail"}));
    EXPECT_TRUE(web->didFail());
    EXPECT_EQ(web->pageText(), "");
  }
  // The window render marks the failed load.
  EXPECT_NE(ui::renderWindow().find("(failed)"), std::string::npos);
}

TEST_F(WebViewTest, CallAddressesOfferTheCallAndOtherSchemesFail) {
  // A tel: address brings up a call prompt instead of loading, and it never reaches the delegate.
  web->loadRequest("tel:4008001234");
  // The prompt appears only after the loop runs, not during loadRequest.
  EXPECT_EQ(window()->topPanel(), nullptr);
  loop().drain();
  auto prompt = std::dynamic_pointer_cast<ui::CallPrompt>(window()->topPanel());
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->number(), "4008001234");
  EXPECT_TRUE(recorder->log.empty());
  // This press adds a phone.call entry after the offer; pressing the other button on the second
  // prompt leaves only that prompt's offer.
  driver.pressAlertButton("呼叫");

  web->loadRequest("telprompt://13800138000");
  loop().drain();
  driver.pressAlertButton("取消");
  EXPECT_TRUE(recorder->log.empty());
  EXPECT_FALSE(web->isLoading());

  // Other schemes, a tel: number containing a space, and an empty string each fail at once with a
  // lone fail, no start and no prompt.
  for (const std::string url :
       {"ftp://127.0.0.1/x", "weixin://pay", "tel:400 800", "javascript:void(0)", ""}) {
    SCOPED_TRACE(url);
    recorder->log.clear();
    web->loadRequest(url);
    loop().drain();
    EXPECT_EQ(recorder->log, (Log{"fail"}));
    EXPECT_EQ(window()->topPanel(), nullptr);
  }
  std::vector<std::string> calls;
  for (const auto& c : services::CallLog::shared().calls()) calls.push_back(c.text());
  // Offers and calls appear in the order they were made, and only the accepted prompt produced a
  // call.
  EXPECT_THAT(calls, ElementsAre("phone.offer(number=4008001234)", "phone.call(number=4008001234)",
                                 "phone.offer(number=13800138000)"));
}

TEST_F(WebViewTest, ANewLoadDropsTheOneBeforeIt) {
  server.answers.hold();
  web->loadRequest(server.baseUrl() + "slow");
  // This second load replaces the held one, so only a single start and finish pair is reported.
  web->loadHTMLString("<title>本地</title><p>说明</p>", "about:blank");
  settle();
  EXPECT_EQ(recorder->log, (Log{"start", "finish"}));
  // The slow reply arrives later and changes nothing.
  server.answers.release();
  ASSERT_TRUE(loop().settle());
  EXPECT_EQ(recorder->log, (Log{"start", "finish"}));
  EXPECT_EQ(web->pageTitle(), "本地");
  EXPECT_EQ(web->pageText(), "说明");
  // requestedURLs keeps every address that was asked for, including the dropped one.
  EXPECT_EQ(web->requestedURLs(), (Log{server.baseUrl() + "slow", "about:blank"}));
}

TEST_F(WebViewTest, AWebViewGoneBeforeItsReplyHearsNothing) {
  // The view is released while its reply is still pending, and the delegate must not be called
  // afterwards.
  web->loadRequest(server.baseUrl() + "slow");
  web->removeFromSuperview();
  web.reset();
  ASSERT_TRUE(loop().settle());  // the reply has come and gone
  EXPECT_TRUE(recorder->log.empty());
}

TEST_F(WebViewTest, TestsCanHoldLoadsAndEndThemByHand) {
  // With automatic completion off, the view stays loading until finishLoad or failLoad decides the
  // outcome, and each of those calls reports straight to the delegate.
  ui::WebView::setLoadsFinishByThemselves(false);
  web->loadRequest(server.baseUrl() + "coupon/explain");
  loop().drain();
  EXPECT_EQ(recorder->log, (Log{"start"}));
  EXPECT_TRUE(web->isLoading());
  web->finishLoad();
  web->loadHTMLString("<p>hi</p>", "about:blank");
  loop().drain();
  web->failLoad("offline");
  EXPECT_EQ(recorder->log, (Log{"start", "finish", "start", "fail"}));
  // htmlString keeps the last markup loaded even though that load was failed by hand.
  EXPECT_EQ(web->htmlString(), "<p>hi</p>");
}

// Title whitespace collapses to single spaces. Paragraphs, list items, line breaks and table rows
// become newlines, while table cells are joined by a space. Script, style and comments vanish, and
// a quoted > inside an attribute does not end the tag. Named and numeric entities decode, unknown
// or malformed ones stay literal, and an out-of-range code point becomes U+FFFD. A < that opens no
// tag stays as text, and an unclosed tag at the end is dropped.
TEST(HtmlText, ReadsWhatAPersonSees) {
  struct Case {
    const char* html;
    const char* title;
    const char* text;
  };
  const Case cases[] = {
      {"<html><head><title> 活动\n详情 </title></head><body>正文</body></html>", "活动 详情", "正文"},
      {"<p>一</p><p>二</p>line<br>break", "", "一\n二\nline\nbreak"},
      {"<ul><li>A</li><li>B</li></ul>", "", "A\nB"},
      {"<table><tr><td>名称</td><td>金额</td></tr><tr><td>x</td><td>1</td></tr></table>", "",
       "名称 金额\nx 1"},
      {"a<script>var s = '<p>no</p>';</script>b<style>p{color:red}</style>c", "", "abc"},
      {"x<!-- <p>hidden</p> -->y", "", "xy"},
      {"<a href=\"x>y\" title='>'>link</a>", "", "link"},
      {"1 &lt; 2 &amp;&amp; 3 &gt; 2 &quot;ok&quot; &#39;&#x4E2D;&#25991;&nbsp;end", "",
       "1 < 2 && 3 > 2 \"ok\" '中文 end"},
      {"&unknown; & &#; &#xZZ; &#99999999;", "", "&unknown; & &#; &#xZZ; \xEF\xBF\xBD"},
      {"a < b <3", "", "a < b <3"},
      {"  spaced \t out \n text  ", "", "spaced out text"},
      {"<p>unclosed <b", "", "unclosed"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    auto page = ui::readHtml(c.html);
    EXPECT_EQ(page.title, c.title);
    EXPECT_EQ(page.text, c.text);
  }
}

}  // namespace
