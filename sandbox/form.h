#pragma once

#include <map>
#include <optional>
#include <string>

namespace sandbox {

// Reads a request's form parameters and keeps the first fault: a required parameter that is missing, or a
// value of the wrong kind. Numbers must be numbers as a whole ("12.5", " 3 "); "12abc" is refused.
class Form {
 public:
  using Params = std::map<std::string, std::string>;

  explicit Form(const Params& params) : params_(params) {}

  bool has(const std::string& key) const { return params_.count(key) > 0; }
  // A required text; `nonEmpty` also refuses "".
  std::string text(const std::string& key, bool nonEmpty = false);
  std::string optionalText(const std::string& key, const std::string& fallback = "") const;
  double number(const std::string& key);
  std::optional<double> optionalNumber(const std::string& key);
  // An optional amount (money, kilometres): a number from 0 to a million.
  std::optional<double> optionalAmount(const std::string& key);
  // A number without a fraction ("103" and "103.0").
  long long integer(const std::string& key);
  double latitude(const std::string& key);
  double longitude(const std::string& key);
  // One of `choices`, or a fault.
  std::string choice(const std::string& key, std::initializer_list<const char*> choices);
  // A phone number: 5 to 20 digits.
  std::string phone(const std::string& key);

  // Records a fault unless one is recorded already.
  void fail(const std::string& message);
  bool ok() const { return fault_.empty(); }
  const std::string& fault() const { return fault_; }

 private:
  std::optional<double> parsed(const std::string& key);

  const Params& params_;
  std::string fault_;
};

}  // namespace sandbox
