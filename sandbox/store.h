#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace sandbox {

// The sandbox server's data, kept in memory and seeded with a demo customer, the car types and a few
// orders. Records are JSON dictionaries in the shape the app reads them. Safe from any thread.
class Store {
 public:
  // The demo customer's login.
  static constexpr const char* kDemoPhone = "13800000000";
  static constexpr const char* kDemoPassword = "123456";
  static constexpr long long kDemoOwnerId = 57;

  Store();

  // The owner record with this phone, if any.
  std::optional<foundation::Value> ownerByPhone(const std::string& phone) const;
  std::optional<foundation::Value> owner(long long ownerId) const;
  bool passwordMatches(long long ownerId, const std::string& password) const;
  // Gives the owner a fresh token (the previous one stops working) valid until `expiry`; returns it.
  std::string issueToken(long long ownerId, const std::string& expiry);
  bool tokenMatches(long long ownerId, const std::string& token) const;

  std::vector<foundation::Value> walkerTypes() const;
  std::vector<foundation::Value> ordersOfOwner(long long ownerId) const;
  std::optional<foundation::Value> order(long long orderId) const;

  // Adds or replaces a record (tests and later requests).
  void putOwner(foundation::Value owner, const std::string& password);
  void putOrder(foundation::Value order);

 private:
  void seed();
  // The order with its customer and driver records nested ("owner", "walker"); the lock is held.
  foundation::Value composed(const foundation::Value& order) const;
  static std::string passwordDigest(const std::string& salt, const std::string& password);

  struct Account {
    foundation::Value record;
    std::string salt;
    std::string digest;
  };

  mutable std::mutex mutex_;
  std::map<long long, Account> owners_;
  std::map<long long, foundation::Value> walkers_;
  std::vector<foundation::Value> walkerTypes_;
  std::map<long long, foundation::Value> orders_;
};

}  // namespace sandbox
