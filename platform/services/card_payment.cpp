/*
 * Records setDefaultPublishableKey in CallLog with the key reduced to masked()'s length text.
 */
#include "platform/services/card_payment.h"

#include "platform/services/call_log.h"

namespace services {

void CardPayment::setDefaultPublishableKey(const std::string& key) {
  CallLog::shared().record("cardPayment.setDefaultPublishableKey", {"key=" + masked(key)});
}

}  // namespace services
