#pragma once

#include <string>

#include "platform/foundation/value.h"

namespace sandbox {

// The web pages of the service that the app shows in web views.
std::string couponRulesPage();
// The page of a promotion record (its "title" and "share_title").
std::string promotionPage(const foundation::Value& promotion);
std::string notFoundPage();
// The picture of every promotion: a small orange square (PNG).
std::string promotionImage();

// Text made safe inside HTML.
std::string htmlEscaped(const std::string& text);

}  // namespace sandbox
