#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace tlvo {

struct TLOrderManagerEntity;

// The local order table (orderTable): the short row of a new multi-stop order, and the
// operations over its rows. Results of the changes are not shown to the customer.
class TLOrderManager {
 public:
  // Creates orderTable when it is missing. Runs by itself before the class is first used (in
  // each home).
  static void initialize();

  // One row with 7 columns: order_created_at = now ("yyyy-MM-dd HH:mm:ss"), startAddress,
  // destination_address, status 0, owner_id = the stored customer id, walker_phone, order_id.
  // The texts are the "%@" readings of the values ("(null)" for an absent one).
  static bool saveOrderWithStartAddressEndAddressPhoneOrderID(const foundation::Value& startAddress,
                                                              const foundation::Value& endAddress,
                                                              const foundation::Value& phone,
                                                              long long orderID);
  // Deletes the rows whose order_id is the given id.
  static bool deleteOrderWithID(const std::string& orderID);
  // Sets the status of the row whose ID (the row id, not order_id) is the given id.
  static bool updateOrderWithIDStatus(const std::string& rowID, int status);
  // The rows of the stored customer id, in table order. The status does not narrow the list.
  static std::vector<std::shared_ptr<TLOrderManagerEntity>> orderWithStatus(int status);
};

}  // namespace tlvo
