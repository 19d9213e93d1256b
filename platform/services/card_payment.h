#pragma once

#include <string>

namespace services {

// Stand-in for the card-payment client; records "cardPayment.*" with the key masked.
class CardPayment {
 public:
  static void setDefaultPublishableKey(const std::string& key);
};

}  // namespace services
