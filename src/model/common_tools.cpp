/*
 * Holds the converters that turn decoded reply values into record fields. A value of the wrong
 * type leaves the field unchanged. It also holds the dispatch that makes a reply object or list
 * into records wrapped in a MappedNode.
 */
#include "model/common_tools.h"

#include "model/field_table.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace tlvo {

namespace field::detail {

void assignNumber(foundation::Value& field, const foundation::Value& value) {
  // Numbers are copied as sent, true and false become 1 and 0, and text goes through its number
  // reading. Null, lists and dictionaries leave the field as it was.
  switch (value.type()) {
    case foundation::Value::value_t::number_integer:
    case foundation::Value::value_t::number_unsigned:
    case foundation::Value::value_t::number_float:
      field = value;
      break;
    case foundation::Value::value_t::boolean:
      field = value.get<bool>() ? 1 : 0;
      break;
    case foundation::Value::value_t::string:
      field = foundation::numberOf(value);
      break;
    default:
      break;
  }
}

// The id a reply value holds, when it is a whole number within 64 bits. A double is taken up to
// 2^53 - 1 only: from 2^53 on it no longer tells one whole number from its neighbours (2^53 + 1
// written with a decimal point or an exponent reads as 2^53).
static std::optional<long long> identifierOf(const foundation::Value& value) {
  using foundation::Value;
  constexpr double kLargestExactWhole = 9007199254740991.0;  // 2^53 - 1
  switch (value.type()) {
    case Value::value_t::number_integer:
      return value.get<std::int64_t>();
    case Value::value_t::number_unsigned: {
      auto n = value.get<std::uint64_t>();
      // Anything above the signed 64-bit maximum, such as 2^63, is rejected rather than wrapped.
      if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
      return static_cast<long long>(n);
    }
    case Value::value_t::number_float: {
      double d = value.get<double>();
      // 3.0 gives 3, while 3.5, infinity and NaN give nothing.
      if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > kLargestExactWhole) return std::nullopt;
      return static_cast<long long>(d);
    }
    case Value::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      long long n = 0;
      // The whole text must be the number: "42" gives 42, but "42 ", " 42", "+42", "4.2", an empty
      // text or a value beyond 64 bits gives nothing.
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
      if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
      return n;
    }
    default:
      return std::nullopt;
  }
}

void assignIdentifier(foundation::Value& field, const foundation::Value& value) {
  // When no id can be read, the earlier value stays.
  if (auto id = identifierOf(value)) field = *id;
}

void assignRealIdentifier(double& field, const foundation::Value& value) {
  // The whole number read is stored as a double.
  if (auto id = identifierOf(value)) field = static_cast<double>(*id);
}

static bool hasNumberReading(const foundation::Value& value) {
  // Null, lists and dictionaries have no number reading, so the real and integer fields keep their
  // values for them.
  return value.is_number() || value.is_boolean() || value.is_string();
}

void assignReal(double& field, const foundation::Value& value) {
  if (hasNumberReading(value)) field = foundation::numberOf(value);
}

void assignInteger(long long& field, const foundation::Value& value) {
  if (hasNumberReading(value)) field = foundation::integerOf(value);
}

}  // namespace field::detail

// The shape tag records which of the two members is filled.
MappedNode::MappedNode(std::shared_ptr<BaseDomain> record)
    : shape_(Shape::Record), record_(std::move(record)) {}

MappedNode::MappedNode(std::vector<std::shared_ptr<BaseDomain>> records)
    : shape_(Shape::List), list_(std::move(records)) {}

const char* fieldKindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Number:
      return "number";
    case FieldKind::Text:
      return "text";
    case FieldKind::Real:
      return "real";
    case FieldKind::Integer:
      return "integer";
    case FieldKind::Value:
      return "value";
    case FieldKind::Record:
      return "record";
    case FieldKind::RecordList:
      return "list";
  }
  // Reached only for a value outside the listed kinds.
  return "";
}

MappedNode CommonTools::initArrayWithAttributesWithObjCls(const foundation::Value& value, RecordClass cls) {
  // Without a maker there is nothing to build, and the node is default-made.
  if (!cls.make) return {};
  // A single dictionary yields a node holding one record rather than a list.
  if (value.is_object()) return MappedNode(cls.make(value));
  if (!value.is_array()) return {};
  std::vector<std::shared_ptr<BaseDomain>> records;
  records.reserve(value.size());
  for (const auto& element : value)
    if (element.is_object()) records.push_back(cls.make(element));
  return MappedNode(std::move(records));
}

}  // namespace tlvo
