/*
 * Builds the sandbox's HTML pages and the promotion picture as strings. Every page goes through
 * document(), which wraps a title and a body in one UTF-8 document marked zh-CN, with a mobile
 * viewport. Titles and record text pass through htmlEscaped, while the body handed to document()
 * is taken as HTML already.
 */
#include "sandbox/pages.h"

namespace sandbox {

namespace {

// Only the title is escaped here. Callers must escape any record text they put in the body, as
// promotionPage does.
std::string document(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
         htmlEscaped(title) + "</title></head>\n<body>\n" + body + "</body></html>\n";
}

const unsigned char kOrangeSquare[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x20, 0x08, 0x06, 0x00, 0x00, 0x00, 0x73, 0x7a, 0x7a, 0xf4, 0x00,
    0x00, 0x00, 0x2c, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0xed, 0xce, 0xa1, 0x01, 0x00, 0x00, 0x0c, 0x02,
    0x20, 0xcf, 0xde, 0xf7, 0xee, 0x0c, 0x0b, 0x81, 0x4e, 0x7a, 0xe9, 0x52, 0x04, 0x04, 0x04, 0x04, 0x04,
    0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0xd6, 0x81, 0x07, 0x26, 0xed, 0xd8, 0x88,
    0x45, 0x09, 0xf4, 0x45, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

}  // namespace

// Replaces the five characters that can end text or an attribute value, one byte at a time; other
// bytes, UTF-8 sequences included, pass through unchanged. Example: a<b & "c" becomes a&lt;b &amp;
// &quot;c&quot;.
std::string htmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string couponRulesPage() {
  return document("优惠券使用规则",
                  "<h1>优惠券使用规则</h1>\n<ol>\n"
                  "<li>现金券：按面值抵扣订单金额，可累加使用，抵扣金额不超过订单金额。</li>\n"
                  "<li>折扣券：按折扣计算优惠，每单限用一张，优惠金额不超过券面注明的最高优惠。</li>\n"
                  "<li>现金券与折扣券不可同时使用。</li>\n"
                  "<li>货运券用于货运订单，打车券用于出租车订单，以券面注明的车型为准。</li>\n"
                  "<li>优惠券须在有效期内使用，过期或已使用的优惠券不能再用。</li>\n"
                  "</ol>\n");
}

std::string promotionPage(const foundation::Value& promotion) {
  // A missing field falls back to empty text, so the page still renders with an empty heading.
  std::string title = promotion.value("title", "");
  std::string shareTitle = promotion.value("share_title", "");
  return document(title, "<h1>" + htmlEscaped(title) + "</h1>\n<p>" + htmlEscaped(shareTitle) + "</p>\n");
}

std::string notFoundPage() {
  return document("页面不存在", "<h1>页面不存在</h1>\n");
}

std::string promotionImage() {
  // The length is given explicitly, so a zero byte inside the table does not cut the string short.
  return std::string(reinterpret_cast<const char*>(kOrangeSquare), sizeof kOrangeSquare);
}

}  // namespace sandbox
